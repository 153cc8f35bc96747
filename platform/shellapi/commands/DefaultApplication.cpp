#include "platform/shellapi/commands/DefaultApplication.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace {

// How long the caller waits for xdg-open's verdict. It hands most files to a running desktop
// and ends at once; where it runs the program itself it would wait for it to end.
constexpr auto verdictWait = std::chrono::seconds(5);
constexpr auto pollInterval = std::chrono::milliseconds(5);

constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

HRESULT ResultOfExit(int status) {
    if (!WIFEXITED(status))
        return E_FAIL; // killed by a signal
    switch (WEXITSTATUS(status)) {
    case 0:
        return S_OK;
    case 1: // syntax error
        return E_INVALIDARG;
    case 2: // a file does not exist
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    case 3: // a required tool could not be found
        return HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION);
    default: // 4: the action failed
        return E_FAIL;
    }
}

} // namespace

HRESULT OpenWithDefaultApplication(const std::string& path) {
    if (path.empty())
        return E_INVALIDARG;
    char program[] = "xdg-open";
    std::string argument = path;
    char* arguments[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0)
        return HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION);
    const auto deadline = std::chrono::steady_clock::now() + verdictWait;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            return ResultOfExit(status);
        if (done < 0 && errno != EINTR)
            return E_FAIL;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(pollInterval);
    }
    // Still running: it has started something and waits for it. Someone must reap it.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return S_OK;
}

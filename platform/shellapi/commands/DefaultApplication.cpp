#include "platform/shellapi/commands/DefaultApplication.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

extern char** environ;

namespace {

constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

// What went wrong, for the log; empty for a success.
std::string FailureOfExit(int status) {
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status))
        return "ended abnormally";
    switch (WEXITSTATUS(status)) {
    case 0:
        return {};
    case 1:
        return "syntax error (exit code 1)";
    case 2:
        return "the file does not exist (exit code 2)";
    case 3:
        return "no program found to open it (exit code 3)";
    default:
        return "failed (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
    }
}

// Waits for the child, however long it takes, so that it leaves no zombie; the thread is
// detached, so neither the window nor the program's exit waits for it.
void ReapInBackground(pid_t child, std::string path) noexcept try {
    std::thread([child, path = std::move(path)] {
        int status = 0;
        pid_t done;
        while ((done = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        if (done != child)
            return;
        const std::string failure = FailureOfExit(status);
        if (failure.empty())
            return;
        // One write, so that lines of helpers ending together do not interleave.
        const std::string line = "xdg-open " + path + ": " + failure + "\n";
        const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
        static_cast<void>(written);
    }).detach();
} catch (...) {
    // No thread to be had: the child stays a zombie until the program ends, which reaps it.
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
    ReapInBackground(child, path);
    return S_OK;
}

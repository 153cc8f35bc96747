/*
 * Writes a shell script named xdg-open into a fresh fixture directory and puts that directory's
 * bin first on this process's PATH, so a child that inherits the environment finds it by name. The
 * object and the running scripts share nothing but files: each script leaves its arguments under
 * calls, while the methods write exit-code and write or remove hold for it to read. The records
 * are read back from disk on every request.
 */
#include "tests/support/RecordingXdgOpen.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/TestEnvironment.h"

RecordingXdgOpen::RecordingXdgOpen() : directory(MakeFixtureDirectory("xdg-open")) {
    const std::string script = directory + "/bin/xdg-open";
    // Each call writes its arguments, each ended by a NUL byte, into a file of its own, named by
    // its start time and process: calls may run side by side. The file appears whole (mv).
    WriteFixtureFile(script, "#!/bin/sh\n"
                             "dir='" +
                                 directory +
                                 "'\n"
                                 "mkdir -p \"$dir/calls\"\n"
                                 "printf '%s\\0' \"$@\" > \"$dir/writing.$$\"\n"
                                 "mv \"$dir/writing.$$\" \"$dir/calls/$(date +%s%N)-$$\"\n"
                                 "i=0\n"
                                 "while [ -e \"$dir/hold\" ] && [ $i -lt 1200 ]; do\n"
                                 "    sleep 0.05; i=$((i + 1))\n"
                                 "done\n"
                                 "exit $(cat \"$dir/exit-code\" 2>/dev/null || echo 0)\n");
    ::chmod(script.c_str(), 0755);
    // The old PATH has to be saved before SetStartable, which builds the new value from it.
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    SetStartable(true);
}

RecordingXdgOpen::~RecordingXdgOpen() {
    Release();
    setenv("PATH", savedPath.c_str(), 1);
}

void RecordingXdgOpen::SetExitCode(int code) {
    WriteFixtureFile(directory + "/exit-code", std::to_string(code) + "\n");
}

void RecordingXdgOpen::SetStartable(bool startable) {
    // The class makes no directory called none, and it replaces PATH as a whole, so an xdg-open
    // installed on the machine is not found either. Other programs looked up by name are out of
    // reach meanwhile.
    setenv("PATH",
           startable ? (directory + "/bin:" + savedPath).c_str() : (directory + "/none").c_str(),
           1);
}

void RecordingXdgOpen::Hold() {
    WriteFixtureFile(directory + "/hold");
}

void RecordingXdgOpen::Release() {
    ::unlink((directory + "/hold").c_str());
}

std::vector<std::vector<std::string>> RecordingXdgOpen::Calls() const {
    std::vector<std::string> files;
    std::error_code error;
    // Until the first call there is no calls folder; the error code turns that into an empty range
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(directory + "/calls", error))
        files.push_back(entry.path().string());
    // The names start with nanoseconds since the epoch, which all have the same number of digits,
    // so text order is time order.
    std::sort(files.begin(), files.end());
    std::vector<std::vector<std::string>> calls;
    for (const std::string& file : files) {
        std::ifstream stream(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(stream)),
                                std::istreambuf_iterator<char>());
        std::vector<std::string> arguments;
        size_t start = 0;
        // The bytes "a", NUL, NUL give "a" and an empty argument. A call without arguments reads
        // as one empty argument, because printf runs its format once even then.
        for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            arguments.push_back(bytes.substr(start, end - start));
        calls.push_back(std::move(arguments));
    }
    return calls;
}

std::vector<std::vector<std::string>> RecordingXdgOpen::WaitForCalls(size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::vector<std::string>> calls = Calls();
    while (calls.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        calls = Calls();
    }
    // After a timeout this may hold fewer than `count` calls, so the caller checks the size.
    return calls;
}

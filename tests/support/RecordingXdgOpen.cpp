/*
 * Puts a shell script named xdg-open at the front of PATH and reads back what it recorded. Script
 * and object share only a fixture directory: the script adds one file per call under calls and
 * takes its exit status from exit-code, which SetExitCode writes. The destructor restores the PATH
 * that the constructor saved, so objects that overlap must go in the reverse order of their
 * making.
 */
#include "tests/support/RecordingXdgOpen.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/TestEnvironment.h"

RecordingXdgOpen::RecordingXdgOpen() : directory(MakeFixtureDirectory("xdg-open")) {
    const std::string script = directory + "/bin/xdg-open";
    // Each call writes its arguments, each ended by a NUL byte, into a file of its own.
    WriteFixtureFile(script, "#!/bin/sh\n"
                             "calls='" +
                                 directory +
                                 "/calls'\n"
                                 "mkdir -p \"$calls\"\n"
                                 "n=$(ls \"$calls\" | wc -l)\n"
                                 "printf '%s\\0' \"$@\" > \"$calls/$(printf '%06d' \"$n\")\"\n"
                                 "exit $(cat '" +
                                 directory + "/exit-code' 2>/dev/null || echo 0)\n");
    ::chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    setenv("PATH", (directory + "/bin:" + savedPath).c_str(), 1);
}

RecordingXdgOpen::~RecordingXdgOpen() {
    setenv("PATH", savedPath.c_str(), 1);
}

void RecordingXdgOpen::SetExitCode(int code) {
    WriteFixtureFile(directory + "/exit-code", std::to_string(code) + "\n");
}

std::vector<std::vector<std::string>> RecordingXdgOpen::Calls() const {
    std::vector<std::string> files;
    std::error_code error;
    // Before the first call there is no calls folder; the error code keeps that from throwing, and
    // the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator(directory + "/calls", error))
        files.push_back(entry.path().string());
    // The names are call numbers padded to six digits, so sorting as text gives call order: 000002
    // comes before 000010.
    std::sort(files.begin(), files.end());
    std::vector<std::vector<std::string>> calls;
    for (const std::string& file : files) {
        std::ifstream stream(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(stream)),
                                std::istreambuf_iterator<char>());
        std::vector<std::string> arguments;
        size_t start = 0;
        // Splits at each NUL, so empty arguments survive.
        for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            arguments.push_back(bytes.substr(start, end - start));
        calls.push_back(std::move(arguments));
    }
    return calls;
}

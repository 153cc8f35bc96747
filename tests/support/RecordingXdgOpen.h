#pragma once
// A stand-in for xdg-open, first on PATH for the object's lifetime: a script that records the
// arguments of every call and exits with the code the test asks for.

#include <string>
#include <vector>

class RecordingXdgOpen {
public:
    RecordingXdgOpen();
    ~RecordingXdgOpen();
    RecordingXdgOpen(const RecordingXdgOpen&) = delete;
    RecordingXdgOpen& operator=(const RecordingXdgOpen&) = delete;

    // The exit code of the following calls (0 at first).
    void SetExitCode(int code);
    // Each call's arguments, byte for byte, in call order.
    std::vector<std::vector<std::string>> Calls() const;

private:
    std::string directory;
    std::string savedPath;
};

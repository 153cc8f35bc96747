#pragma once
// A stand-in for xdg-open, first on PATH for the object's lifetime: a script that records the
// arguments of every call and exits with the code the test asks for, at once or, while held,
// only once released (as a real one waits for the program it started, or hangs).

#include <string>
#include <vector>

class RecordingXdgOpen {
public:
    RecordingXdgOpen();
    // Releases calls still held, so that none outlives the test.
    ~RecordingXdgOpen();
    RecordingXdgOpen(const RecordingXdgOpen&) = delete;
    RecordingXdgOpen& operator=(const RecordingXdgOpen&) = delete;

    // The exit code of the calls that end from now on (0 at first).
    void SetExitCode(int code);
    // While false, PATH leads to no xdg-open: starting one fails.
    void SetStartable(bool startable);
    // Calls that start while held record their arguments, then wait until Release (at most a
    // minute).
    void Hold();
    void Release();
    // Each call's arguments, byte for byte, in the order the calls started.
    std::vector<std::vector<std::string>> Calls() const;
    // Calls once at least `count` have started (they start apart from the caller), or after ten
    // seconds whatever has.
    std::vector<std::vector<std::string>> WaitForCalls(size_t count) const;

private:
    std::string directory;
    std::string savedPath;
};

#pragma once
// What every test process shares: a private HOME with its own XDG folders, made before anything
// reads the environment, and a fixture base that checks that a test gave back every list, record,
// shell object and pop-up menu that it made.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// Points HOME and the XDG folders at a private temporary home; main runs it before anything
// reads the environment, so no test sees this machine's own files.
void PrepareTestEnvironment();
// Removes the private home and every fixture tree.
void RemoveTestEnvironment();
// The private home of this test process ("/tmp/quillmere-test-XXXXXX/home").
const std::string& TestHomeDirectory();
// A fresh empty folder below the process's temporary root, for one test's fixture tree.
std::string MakeFixtureDirectory(const std::string& name);
// Writes a file (parents made as needed).
void WriteFixtureFile(const std::string& path, const std::string& content = {});
void MakeFixtureFolder(const std::string& path);

// Makes a folder unreadable for the object's lifetime. A root test process reads anything, so it
// gives up its file-system privileges for the time (setfsuid drops them for this thread), after
// making the fixture's ancestors passable for the other user.
class UnreadableFolder {
public:
    explicit UnreadableFolder(const std::string& path);
    ~UnreadableFolder();
    UnreadableFolder(const UnreadableFolder&) = delete;
    UnreadableFolder& operator=(const UnreadableFolder&) = delete;
    // False when the folder stays readable (privileges could not be given up).
    bool Effective() const;

private:
    std::string path;
    std::vector<std::pair<std::string, mode_t>> opened;
    bool droppedPrivileges = false;
};

class ReleasedResourcesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    long taskBlocksAtStart = 0;
    long globalBlocksAtStart = 0;
    long shellObjectsAtStart = 0;
    int menusAtStart = 0;
};

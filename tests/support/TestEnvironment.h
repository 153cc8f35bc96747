#pragma once
// What every test process shares: a private HOME with its own XDG folders, made before anything
// reads the environment, and a fixture base that checks that a test gave back every list, record,
// shell object and pop-up menu that it made.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <functional>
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
// A Unix socket bound at `path`, listening to nothing; the caller closes it. -1 (the test failed)
// when it cannot be made.
int BindFixtureSocket(const std::string& path);

// Makes a folder unreadable for the object's lifetime (mode 0; 0444 lets it be listed but not
// searched, so its entries' status cannot be read). A root process reads anything, so Run gives
// the checks to a child process that becomes an unprivileged user for good before it starts any
// thread: the worker threads of an enumeration then meet the same refusal as the thread that
// started them. The folder belongs to that user meanwhile (its mode keeps it out all the same),
// and its ancestors are made passable for it.
class UnreadableFolder {
public:
    explicit UnreadableFolder(const std::string& path, mode_t mode = 0);
    ~UnreadableFolder();
    UnreadableFolder(const UnreadableFolder&) = delete;
    UnreadableFolder& operator=(const UnreadableFolder&) = delete;
    // Runs `checks` where the folder is unreadable: in this process when it is not root, else in
    // the child. The child's failures are reported as they happen and fail the calling test; what
    // the checks change stays in the child. False when the folder stays readable (no user to
    // become).
    bool Run(const std::function<void()>& checks);
    // Readable again (mode 0755), also from inside the checks: the child's user owns the folder.
    void Restore();

private:
    std::string path;
    std::vector<std::pair<std::string, mode_t>> opened;
};

// Names in the folders of `path`'s file system match as on vfat (A to Z folded) for the object's
// lifetime: the folding case, where no folding file system can be mounted.
class CaseFoldingFileSystem {
public:
    explicit CaseFoldingFileSystem(const std::string& path);
    ~CaseFoldingFileSystem();
    CaseFoldingFileSystem(const CaseFoldingFileSystem&) = delete;
    CaseFoldingFileSystem& operator=(const CaseFoldingFileSystem&) = delete;
};

// A small vfat image, loop-mounted in a folder of its own for the object's lifetime, then
// unmounted and removed. Mounting needs root, mkfs.vfat and the kernel's vfat: where any is
// missing, Mounted() is false and Problem() says why.
class VfatMount {
public:
    VfatMount();
    ~VfatMount();
    VfatMount(const VfatMount&) = delete;
    VfatMount& operator=(const VfatMount&) = delete;
    bool Mounted() const { return mounted; }
    const std::string& Problem() const { return problem; }
    // The mounted volume's top folder.
    const std::string& Path() const { return mountPoint; }

private:
    std::string image;
    std::string mountPoint;
    std::string problem;
    bool mounted = false;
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

/*
 * Holds the locations of the system tables, each a built-in default unless a test has set another.
 * The setters write to one shared record, and the getters read it on each call, so a change takes
 * effect at the next read.
 */
#include "platform/shellapi/filesystem/NamespaceSources.h"

#include "platform/shellapi/filesystem/NamespaceTestHooks.h"

namespace {

struct Sources {
    std::string mountTable;
    std::string fstab;
    std::string sysfs;
    std::string byLabel;
    std::string userShares;
    unsigned long caseFoldingType = 0;
};

// One record for the whole process, created at first use and accessed without a lock, so set it
// while no other thread is reading.
Sources& TestSources() {
    static Sources sources;
    return sources;
}

// Empty stands for "not set", which is why assigning a fresh record is enough to restore all the
// defaults.
std::string OrDefault(const std::string& value, const char* fallback) {
    return value.empty() ? std::string(fallback) : value;
}

} // namespace

void SetMountTableSource(const std::string& path) {
    TestSources().mountTable = path;
}
void SetFstabSource(const std::string& path) {
    TestSources().fstab = path;
}
void SetSysfsRoot(const std::string& path) {
    TestSources().sysfs = path;
}
void SetDiskByLabelRoot(const std::string& path) {
    TestSources().byLabel = path;
}
void SetUserSharesRoot(const std::string& path) {
    TestSources().userShares = path;
}
void SetCaseFoldingFileSystemType(unsigned long type) {
    TestSources().caseFoldingType = type;
}
void ResetNamespaceSources() {
    TestSources() = Sources{};
}

std::string MountTablePath() {
    return OrDefault(TestSources().mountTable, "/proc/self/mountinfo");
}
std::string FstabPath() {
    return OrDefault(TestSources().fstab, "/etc/fstab");
}
std::string SysfsRoot() {
    return OrDefault(TestSources().sysfs, "/sys");
}
std::string DiskByLabelRoot() {
    return OrDefault(TestSources().byLabel, "/dev/disk/by-label");
}
std::string UserSharesRoot() {
    return OrDefault(TestSources().userShares, "/var/lib/samba/usershares");
}
// Has no fallback: the initial 0 is passed on and means none.
unsigned long CaseFoldingTestFileSystemType() {
    return TestSources().caseFoldingType;
}

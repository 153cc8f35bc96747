// Which mounts become drives, what they are called, which are removable, and how the computer
// item lists and parses them: all from fixture tables, never this machine's mounts.

#include <unistd.h>

#include <filesystem>

#include "platform/shellapi/filesystem/MountTable.h"
#include "tests/shellapi/NamespaceFixture.h"

namespace {

// Each row gives a mount and the rules it is judged by. mountPoint serves twice, as the entry's
// path and as the key under which fstabOptions is filed.
struct VisibilityCase {
    const char* mountPoint;
    const char* type;
    const char* source;
    const char* fstabOptions; // null: no fstab line
    bool readable;
    bool visible;
};

// Many rows differ from a neighbour in one column, so a failure points at one rule. The unreadable
// /media/u/STICK is hidden, yet the unreadable /data with x-gvfs-show is shown: an fstab option
// settles the matter ahead of readability, type, dot names and place.
TEST(MountRules, DecideWhichMountsAFileManagerShows) {
    const VisibilityCase cases[] = {
        {"/media/u/STICK", "vfat", "/dev/sdb1", nullptr, true, true},
        {"/media/STICK", "exfat", "/dev/sdc1", nullptr, true, true},
        {"/media/u/STICK", "vfat", "/dev/sdb1", nullptr, false, false}, // unreadable
        {"/run/media/u/Disk", "ext4", "/dev/sdd1", nullptr, true, true},
        {"/run/media/other/Disk", "ext4", "/dev/sdd1", nullptr, true, false},
        {"/home/u/mnt/share", "cifs", "//server/share", nullptr, true, true},
        {"/home/u", "ext4", "/dev/sda2", nullptr, true, false}, // home itself is no volume
        {"/home/u/.cache/x", "fuse.sshfs", "host:", nullptr, true, false}, // "/." inside
        {"/media/u/.hidden", "vfat", "/dev/sdb2", nullptr, true, false},
        {"/media/u/snap", "squashfs", "/dev/loop3", nullptr, true, true},   // a disk image
        {"/media/u/image", "iso9660", "/dev/loop0", nullptr, true, true},   // on a loop device
        {"/media/u/image", "iso9660", "/dev/loop0", nullptr, false, false}, // unreadable
        {"/media/u/tmp", "tmpfs", "tmpfs", nullptr, true, false},
        {"/media/u/ram", "ramfs", "none", nullptr, true, false}, // a system device name
        {"/home/u/merged", "overlay", "overlay", nullptr, true, false},
        {"/home/u/Private", "ecryptfs", "/home/u/.Private", nullptr, true, false},
        {"/home/u/docs", "fuse.portal", "portal", nullptr, true, false},
        {"/run/media/u/net", "autofs", "systemd-1", nullptr, true, false},
        {"/proc", "proc", "proc", nullptr, true, false},
        {"/sys/fs/cgroup", "cgroup2", "cgroup2", nullptr, true, false},
        {"/data", "ext4", "/dev/sda3", nullptr, true, false}, // outside the user's places
        {"/data", "ext4", "/dev/sda3", "defaults,x-gvfs-show", true, true},
        {"/data", "ext4", "/dev/sda3", "defaults,x-gvfs-show", false, true},
        {"/data", "tmpfs", "tmpfs", "defaults,x-gvfs-show", true, true}, // fstab's word first
        {"/home/u/.cache/x", "ext4", "/dev/sdb1", "x-gvfs-show", true, true},
        {"/media/u/STICK", "vfat", "/dev/sdb1", "noauto,x-gvfs-hide", true, false},
        {"/", "ext4", "/dev/sda1", nullptr, true, false}, // the root drive, not a volume
        {"/boot/efi", "vfat", "/dev/sda4", nullptr, true, false},
    };
    for (const VisibilityCase& item : cases) {
        SCOPED_TRACE(item.mountPoint + std::string(" ") + item.type);
        // Fresh rules for each row keep one row's fstab options from reaching another. /data is
        // listed both with and without x-gvfs-show, and with shared rules the result would hang on
        // the order of the rows.
        VolumeRules rules;
        rules.home = "/home/u";
        rules.userName = "u";
        // A null leaves the map without an entry, which is how a mount absent from fstab looks to
        // the rules.
        if (item.fstabOptions)
            rules.fstabOptions[item.mountPoint] = item.fstabOptions;
        const bool readable = item.readable;
        // The stub gives the row's answer for whatever path it is asked about, so no such folder
        // has to exist on the machine.
        rules.readable = [readable](const std::string&) { return readable; };
        // The root field is not given here and keeps its default. The rows expected to be visible
        // need that default to pass as a whole mount, since the mount of a subfolder is hidden
        // unless fstab asks for it.
        MountEntry entry{"8:17", item.mountPoint, item.type, item.source, false};
        EXPECT_EQ(IsVisibleVolume(entry, rules), item.visible);
    }
}

// Whole lines of the mount table: disk images on loop devices in the user's places are shown,
// bind mounts of a subfolder (root field not "/") and btrfs subvolumes are not, unless fstab
// asks for them.
TEST(MountRules, MountTableLinesBecomeVolumesAsTheDesktopShowsThem) {
    // The ramfs row is shown here while the test above hides one: the type is the same, but there
    // the device is called "none", a name that counts as the system's own. The two btrfs rows
    // share device 0:40 and differ in the root field, which decides.
    const struct {
        const char* line;
        bool visible;
    } cases[] = {
        {"50 22 7:0 / /media/u/Ubuntu\04024.04 ro - iso9660 /dev/loop0 ro", true},
        {"51 22 7:1 / /run/media/u/Backup rw,relatime - ext4 /dev/loop1 rw", true},
        {"52 22 7:2 / /media/u/AppData ro - squashfs /dev/loop2 ro", true},
        {"53 22 7:3 / /home/u/images/disk rw - vfat /dev/loop3 rw", true},
        {"54 22 7:4 / /snap/core22/1380 ro shared:5 - squashfs /dev/loop4 ro", false},
        {"55 22 7:5 / /run/media/other/Backup rw - ext4 /dev/loop5 rw", false},
        {"56 22 8:17 / /media/u/STICK rw shared:7 - vfat /dev/sdb1 rw", true},
        {"57 22 8:17 /photos /media/u/photos rw shared:7 - vfat /dev/sdb1 rw", false},
        {"58 22 8:17 /My\040Photos /home/u/shared rw - vfat /dev/sdb1 rw", false},
        {"59 22 0:40 /@data /run/media/u/data rw - btrfs /dev/sdc2 rw,subvol=/@data", false},
        {"60 22 0:40 / /run/media/u/pool rw - btrfs /dev/sdc2 rw,subvol=/", true},
        {"61 22 8:3 /srv/export /data/export rw - ext4 /dev/sda3 rw", true}, // x-gvfs-show
        {"62 22 0:51 / /home/u/.gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw", false},
        {"63 22 0:52 / /media/u/ram rw - ramfs ramfs rw", true},
        {"64 22 0:53 / /media/u/rpc rw - rpc_pipefs sunrpc rw", false},
    };
    // One set of rules serves all rows, since the mount points differ and the single fstab entry
    // concerns just /data/export.
    VolumeRules rules;
    rules.home = "/home/u";
    rules.userName = "u";
    // /data/export has two reasons to be hidden, its place outside the user's folders and its root
    // field /srv/export; x-gvfs-show overrides both.
    rules.fstabOptions["/data/export"] = "bind,x-gvfs-show";
    rules.readable = [](const std::string&) { return true; };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.line);
        const std::vector<MountEntry> entries = ParseMountInfo(item.line);
        // Guards the index below. The check is fatal, so a row that fails it ends the whole test
        // and the later rows are not tried.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(IsVisibleVolume(entries[0], rules), item.visible);
    }
}

// GLib's rules for what is the system's own: file-system types, device names (exact: a loop
// device is an ordinary device) and mount paths.
TEST(MountRules, SystemInternalMountsFollowGlib) {
    // Being internal is not the same as being hidden: /boot/efi is not internal here, but the
    // first test hides it for its place. Paths such as /boot and /media match whole, leaving
    // /boot/efi and /media/u/x alone, while /dev, /proc and /sys also cover what lies below them.
    // /devices shows that such a prefix has to end at a slash.
    const struct {
        const char* mountPoint;
        const char* type;
        const char* source;
        bool internal;
    } cases[] = {
        {"/media/u/x", "ext4", "/dev/sdb1", false},
        {"/media/u/x", "iso9660", "/dev/loop0", false},
        {"/media/u/x", "ext4", "/dev/loop", true},
        {"/media/u/x", "ext4", "/dev/vn", true},
        {"/media/u/x", "ext4", "none", true},
        {"/media/u/x", "nfs", "sunrpc", true},
        {"/media/u/x", "tmpfs", "tmpfs", true},
        {"/media/u/x", "devtmpfs", "udev", true},
        {"/media/u/x", "cgroup2", "cgroup2", true},
        {"/media/u/x", "squashfs", "/dev/loop7", false},
        {"/media/u/x", "fuse.sshfs", "host:/", false},
        {"/boot", "ext4", "/dev/sda1", true},
        {"/boot/efi", "vfat", "/dev/sda4", false},
        {"/var/log", "ext4", "/dev/sda5", true},
        {"/var/lib/docker", "ext4", "/dev/sda6", false},
        {"/usr/local", "ext4", "/dev/sda7", true},
        {"/media", "ext4", "/dev/sda8", true},
        {"/run", "ext4", "/dev/sda9", true},
        {"/dev/shm", "ext4", "/dev/sda10", true},
        {"/proc/sys/fs/binfmt_misc", "ext4", "/dev/sda11", true},
        {"/sys/kernel/debug", "ext4", "/dev/sda12", true},
        {"/devices", "ext4", "/dev/sda13", false},
        {"/home/u/.gvfs", "ext4", "/dev/sda14", true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.mountPoint + std::string(" ") + item.type + " " + item.source);
        // The three fields set below are what the answer turns on; device, root and readOnly stay
        // at their defaults.
        MountEntry entry;
        entry.mountPoint = item.mountPoint;
        entry.fileSystemType = item.type;
        entry.source = item.source;
        EXPECT_EQ(IsSystemInternalMount(entry), item.internal);
    }
}

TEST(MountRules, MountInfoFieldsAreDecoded) {
    // The doubled backslashes put the octal escapes themselves into the text: \040 is 32, the
    // space; \134 is 92, the backslash; \011 is 9, the tab. The first line has an optional field,
    // master:1, before the lone hyphen and the others have none, so type and source must be found
    // from the hyphen and not at a fixed position.
    const std::string table =
        "36 35 98:0 /mnt1 /media/u/My\\040Disk rw,noatime master:1 - ext3 /dev/sdb1 rw\n"
        "37 35 8:33 / /media/u/Back\\134slash ro,nosuid - vfat /dev/sdc1 ro\n"
        "broken line\n"
        "38 35 8:49 / /media/u/Tab\\011Name rw - vfat /dev/sdd1 rw\n";
    const std::vector<MountEntry> entries = ParseMountInfo(table);
    // Four lines give three entries: "broken line" is dropped without ending the parse, so
    // entries[2] is the table's fourth line.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].mountPoint, "/media/u/My Disk");
    EXPECT_EQ(entries[0].device, "98:0");
    EXPECT_EQ(entries[0].root, "/mnt1");
    EXPECT_EQ(entries[1].root, "/");
    EXPECT_EQ(entries[0].fileSystemType, "ext3");
    EXPECT_EQ(entries[0].source, "/dev/sdb1");
    EXPECT_FALSE(entries[0].readOnly);
    EXPECT_EQ(entries[1].mountPoint, "/media/u/Back\\slash");
    EXPECT_TRUE(entries[1].readOnly);
    EXPECT_EQ(entries[2].mountPoint, "/media/u/Tab\tName");

    // The two literals join into one fstab line. The comment line gives no entry, and the mount
    // point is decoded before it becomes the key, so \040 is a space in "/data x".
    const auto fstab = ParseFstab("# comment\nUUID=1 /data\\040x ext4 defaults,x-gvfs-show,"
                                  "x-gvfs-name=Big%20Data 0 2\n");
    // This must hold before at() is called, which throws for an absent key.
    ASSERT_EQ(fstab.count("/data x"), 1u);
    std::string name;
    // The "=" is part of the name asked for, so what comes back is the text after it, with %20
    // turned into a space.
    EXPECT_TRUE(FindMountOption(fstab.at("/data x"), "x-gvfs-name=", &name));
    EXPECT_EQ(name, "Big Data");
}

// Builds a small machine out of files: mount folders, a sysfs tree, a label link, a mount table
// and an fstab. They have to agree with each other, since device numbers, device names and mount
// points tie them together; a change to one usually needs a change to another.
class ComputerTest : public NamespaceTest {
protected:
    // Mount points below the test's home exist and are readable.
    std::string MountPoint(const std::string& name) {
        const std::string path = TestHomeDirectory() + "/mounts/" + name;
        MakeFixtureFolder(path);
        return path;
    }
    void SetUp() override {
        NamespaceTest::SetUp();
        stick = MountPoint("stick");
        data = MountPoint("data");
        labelled = MountPoint("labelled");
        nested = MountPoint("data/inner");
        loop = MountPoint("loop");
        // The folder exists although its path is not kept, so the mount's absence from the drive
        // list comes from its root field /sub and not from a missing folder.
        MountPoint("bound");
        // sysfs: 8:17 is a partition of a USB disk, 8:33 a partition of a fixed disk whose
        // "removable" says 1 (a card reader), 8:49 a plain internal disk.
        const std::string sys = sourcesRoot + "/sys";
        // The "usb2" step in this path is what tells a USB disk. Its removable file says 0, so the
        // drive's flag has to come from the bus.
        const std::string usbDisk = sys + "/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/"
                                          "host6/target6:0:0/6:0:0:0/block/sdb";
        const std::string cardDisk = sys + "/devices/pci0000:00/0000:00:1f.2/ata3/block/sdc";
        const std::string fixedDisk = sys + "/devices/pci0000:00/0000:00:1f.2/ata1/block/sdd";
        WriteFixtureFile(usbDisk + "/removable", "0\n");
        // The removable file lies in the disk's folder and the partition's folder has none, so a
        // reader that arrives at sdb1 has to go up to sdb for it.
        WriteFixtureFile(usbDisk + "/sdb1/partition", "1\n");
        WriteFixtureFile(cardDisk + "/removable", "1\n");
        WriteFixtureFile(cardDisk + "/sdc1/partition", "1\n");
        WriteFixtureFile(fixedDisk + "/removable", "0\n");
        WriteFixtureFile(fixedDisk + "/sdd1/partition", "1\n");
        // This comes before the links, since create_directory_symlink makes no parent folders and
        // throws when one is missing.
        MakeFixtureFolder(sys + "/dev/block");
        // The link's name is the third field of the mount table, so 8:17 leads to sdb1.
        std::filesystem::create_directory_symlink(usbDisk + "/sdb1", sys + "/dev/block/8:17");
        std::filesystem::create_directory_symlink(cardDisk + "/sdc1", sys + "/dev/block/8:33");
        std::filesystem::create_directory_symlink(fixedDisk + "/sdd1", sys + "/dev/block/8:49");
        // The link's name holds the escape \x20 for a space, so the label reads "CARD ONE". The
        // target need not exist; its last component, sdc1, is what ties the label to the mount of
        // /dev/sdc1.
        std::filesystem::create_symlink("../../sdc1", sourcesRoot + "/by-label/CARD\\x20ONE");
        // Of these seven lines, proc (a system type) and bound (root /sub) are to be hidden. The
        // order matters, as ListDrives keeps it for the five volumes left. No line names "/", so
        // the root drive does not depend on the table.
        SetMountInfo("40 22 8:17 / " + stick + " rw - vfat /dev/sdb1 rw\n" + "41 22 8:49 / " +
                     data + " ro - ext4 /dev/sdd1 ro\n" + "42 22 8:33 / " + labelled +
                     " rw - vfat /dev/sdc1 rw\n" + "43 22 8:50 / " + nested +
                     " rw - ext4 /dev/sdd2 rw\n" + "44 22 0:5 / " + TestHomeDirectory() +
                     "/mounts/proc rw - proc proc rw\n" + "45 22 7:0 / " + TestHomeDirectory() +
                     "/mounts/loop rw - ext4 /dev/loop0 rw\n" + "46 22 8:49 /sub " +
                     TestHomeDirectory() + "/mounts/bound rw - ext4 /dev/sdd1 rw\n");
        SetFstab("/dev/sdd1 " + data + " ext4 defaults,x-gvfs-name=Archive%20Disk 0 2\n");
    }
    std::string stick, data, labelled, nested, loop;
};

TEST_F(ComputerTest, ListsTheRootFirstThenTheVisibleVolumes) {
    const std::vector<Drive> drives = ListDrives();
    // The root drive and five of the seven table lines make six. The check is fatal because
    // indexes up to 5 follow.
    ASSERT_EQ(drives.size(), 6u);
    EXPECT_EQ(drives[0].mountPoint, "/");
    EXPECT_EQ(drives[0].displayName, "File System");
    EXPECT_TRUE(drives[0].root);
    EXPECT_EQ(drives[1].mountPoint, stick);
    EXPECT_EQ(drives[1].displayName, "stick");        // no label: the last component
    EXPECT_TRUE(drives[1].removable);                 // on a USB bus
    EXPECT_EQ(drives[2].displayName, "Archive Disk"); // fstab's x-gvfs-name
    EXPECT_TRUE(drives[2].readOnly);
    EXPECT_FALSE(drives[2].removable);
    EXPECT_EQ(drives[3].displayName, "CARD ONE"); // the disk label
    EXPECT_TRUE(drives[3].removable);             // sysfs "removable"
    EXPECT_EQ(drives[4].mountPoint, nested);
    EXPECT_EQ(drives[5].mountPoint, loop); // a disk image; the bind mount of "/sub" is hidden
    EXPECT_EQ(drives[5].displayName, "loop");
}

TEST_F(ComputerTest, TheComputerItemShowsTheDrivesWithTheirAttributes) {
    Folder desktop = DesktopFolder();
    IdList computerList = Parse(u"computer:///");
    ASSERT_TRUE(computerList);
    Folder computer = Bind(desktop.get(), computerList.get());
    ASSERT_TRUE(computer);
    const std::vector<EnumeratedItem> drives = Enumerate(computer.get(), SHCONTF_FOLDERS);
    EXPECT_EQ(Names(drives), (std::vector<std::u16string>{u"File System", u"stick", u"Archive Disk",
                                                          u"CARD ONE", u"inner", u"loop"}));
    EXPECT_TRUE(Enumerate(computer.get(), SHCONTF_NONFOLDERS).empty());
    // The comparison of names above does not stop the test, so the size is asserted before the
    // items are indexed.
    ASSERT_EQ(drives.size(), 6u);
    // The parsing name is the mount point, not the shown name "File System".
    EXPECT_EQ(NameOf(computer.get(), drives[0].list.get(), SHGDN_FORPARSING), u"/");
    EXPECT_EQ(NameOf(computer.get(), drives[1].list.get(), SHGDN_FORPARSING), Wide(stick));
    // The results are compared with the whole mask, so a bit left out of an expected value is
    // checked to be off: the stick is not read-only and the fixed disk not removable.
    const SFGAOF asked =
        SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_REMOVABLE | SFGAO_READONLY;
    EXPECT_EQ(AttributesOf(computer.get(), drives[1].list.get(), asked),
              SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_REMOVABLE);
    EXPECT_EQ(AttributesOf(computer.get(), drives[2].list.get(), asked),
              SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_READONLY);
    // The drive's order: the root first, then by name.
    EXPECT_LT(Compare(computer.get(), drives[0].list.get(), drives[2].list.get()), 0);
    // "Archive Disk" sorts before "stick" although the mount table has them the other way round.
    // The line above shows that the root goes first even though "File System" would follow
    // "Archive Disk" by name.
    EXPECT_LT(Compare(computer.get(), drives[2].list.get(), drives[1].list.get()), 0);
    // A drive binds to its mount point's folder.
    WriteFixtureFile(stick + "/photo.jpg");
    Folder stickFolder = Bind(computer.get(), drives[1].list.get());
    ASSERT_TRUE(stickFolder);
    EXPECT_EQ(Names(Enumerate(stickFolder.get(), allItems)),
              std::vector<std::u16string>{u"photo.jpg"});
    // The computer item parses a drive by its mount point or its name.
    IdList byMount = ParseIn(computer.get(), u"/");
    IdList byName = ParseIn(computer.get(), u"Archive Disk");
    ASSERT_TRUE(byMount && byName);
    // Zero means that the parsed list names the same drive as the enumerated one.
    EXPECT_EQ(Compare(computer.get(), byMount.get(), drives[0].list.get()), 0);
    EXPECT_EQ(Compare(computer.get(), byName.get(), drives[2].list.get()), 0);
}

TEST_F(ComputerTest, AbsolutePathsGoThroughTheLongestMountPoint) {
    WriteFixtureFile(nested + "/deep/file.txt");
    Folder desktop = DesktopFolder();
    IdList list = ParsePath(nested + "/deep/file.txt");
    ASSERT_TRUE(list);
    // computer, the drive "inner" (not "Archive Disk", whose mount point is shorter), deep, file
    EXPECT_EQ(CountRecords(list.get()), 4);
    IdList driveOnly = ParsePath(nested);
    ASSERT_TRUE(driveOnly);
    // One record is the computer and one the drive "inner"; a path through "Archive Disk" would
    // take three.
    EXPECT_EQ(CountRecords(driveOnly.get()), 2);
    std::u16string path;
    EXPECT_TRUE(SHGetPathFromIDListW(list.get(), &path));
    EXPECT_EQ(path, Wide(nested + "/deep/file.txt"));
    // Asked of the desktop for the whole list, the parsing name is the plain path again, with no
    // trace of the computer item.
    EXPECT_EQ(NameOf(desktop.get(), list.get(), SHGDN_FORPARSING), Wide(nested + "/deep/file.txt"));
    // A mount point's name prefix is no mount point: ".../data/innerX" lies on "Archive Disk".
    MakeFixtureFolder(data + "/innerX");
    IdList sibling = ParsePath(data + "/innerX");
    ASSERT_TRUE(sibling);
    // The three records are the computer, "Archive Disk" and the folder innerX.
    EXPECT_EQ(CountRecords(sibling.get()), 3);
}

} // namespace

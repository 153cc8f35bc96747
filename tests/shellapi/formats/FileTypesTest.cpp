/*
 * Checks how file names and MIME names become type names and icon indexes, by the name alone.
 * Cached lookups are held against fixed texts or against FileTypeNameUncached, which serves as the
 * reference, and are repeated or interleaved so that an answer remembered for one name can't leak
 * into another. Below that, the tests probe the two pieces the cache key rests on: GlobMatches,
 * and SuffixKey, which says whether a name's ending is enough to decide its type. The current
 * folder and the default locale belong to the whole process, so tests that change them put them
 * back.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QLocale>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/shellapi/formats/FileNameGlobs.h"
#include "platform/shellapi/formats/FileTypes.h"
#include "platform/shellapi/formats/FormatSupport.h"
#include "platform/shellapi/formats/SystemImageLists.h"
#include "platform/win/ImageListQt.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Converts UTF-16 to UTF-8, so that results compare by content with the plain literals in the
// tables and print readably on failure. The length is passed explicitly, so the conversion doesn't
// depend on a terminator.
std::string Narrow(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

// An input and the text expected for it. SpecialFilesHaveTheirMimeNames reuses the struct with a
// MIME name in fileName.
struct NameCase {
    const char* fileName;
    const char* typeName;
};

class FileTypesTest : public ReleasedResourcesTest {};

TEST_F(FileTypesTest, NamesComeFromTheFileNameAlone) {
    // The table fixes which rule wins when several could apply. The longest suffix decides
    // (archive.tar.gz is a tar archive, plain.gz only gzip), but a leading dot starts a hidden
    // name and no suffix: .html is unknown, and .tar.gz counts as a name ".tar" ending in .gz.
    // Case matters only where the database tells the cases apart: UPPER.PNG equals .png, while
    // prog.C and prog.c differ. README.md and README.txt follow their suffix, not the README
    // pattern. Bytes that aren't valid UTF-8 must not spoil the match of the suffix.
    const NameCase cases[] = {
        {"photo.png", "PNG image"},
        {"UPPER.PNG", "PNG image"},
        {"archive.tar.gz", "Tar archive (gzip-compressed)"},
        {"plain.gz", "Gzip archive"},
        {"Makefile", "Makefile build file"},
        {"makefile", "Makefile build file"},
        {"README", "README document"},
        {"README.md", "Markdown document"},
        {"README.txt", "plain text document"},
        {".html", "unknown"},
        {"page.html", "HTML document"},
        {".tar.gz", "Gzip archive"},
        {"noext", "unknown"},
        {"", "unknown"},
        {"trailing.", "unknown"},
        {".hidden.txt", "plain text document"},
        {"bad\xff\xfe name.txt", "plain text document"},
        {"\xc3\xa9t\xc3\xa9.txt", "plain text document"},
        {"libfoo.so.1", "shared library"},
        {"libfoo.so", "shared library"},
        {"notes.txt~", "backup file"},
        {"prog.C", "C++ source code"},
        {"prog.c", "C source code"},
        {"ls.1", "Manual page"},
        {"CMakeLists.txt", "CMake source code"},
    };
    for (const NameCase& entry : cases) {
        EXPECT_EQ(Narrow(FileTypeName(entry.fileName)), entry.typeName) << entry.fileName;
        // The second answer comes from the cache and must be the same.
        EXPECT_EQ(Narrow(FileTypeName(entry.fileName)), entry.typeName) << entry.fileName;
    }
}

TEST_F(FileTypesTest, ContentIsNeverRead) {
    // Files whose content says PNG, in the current folder under the names asked for.
    const std::string folder = MakeFixtureDirectory("types-content");
    // The eight-byte PNG signature, enough for content sniffing to recognise the type if a lookup
    // ever opened the file.
    const std::string png("\x89PNG\r\n\x1a\n", 8);
    WriteFixtureFile(folder + "/picture.txt", png);
    WriteFixtureFile(folder + "/picture-without-suffix", png);
    // The lookups get bare relative names, so the files are within reach only while the current
    // folder is the fixture's. The checks in between are EXPECT, not ASSERT: a failing ASSERT
    // would return before the old folder is restored, and later tests would run in the wrong one.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    EXPECT_EQ(Narrow(FileTypeNameUncached("picture.txt")), "plain text document");
    EXPECT_EQ(Narrow(FileTypeName("picture-without-suffix")), "unknown");
    std::filesystem::current_path(previous);
}

TEST_F(FileTypesTest, SuffixKeysSeparateNamesThatOtherPatternsMatch) {
    // True means that all names with this key may share one answer; false means that the whole
    // name has to be looked at. The key keeps its case, because .C and .c are different types, and
    // a name without a dot yields true with an empty key.
    std::string_view key;
    ASSERT_TRUE(FileTypeSuffixKey("photo.png", &key));
    EXPECT_EQ(key, ".png");
    ASSERT_TRUE(FileTypeSuffixKey("archive.tar.gz", &key));
    EXPECT_EQ(key, ".tar.gz");
    ASSERT_TRUE(FileTypeSuffixKey("a.b.c.d.e.f.png", &key));
    // The number of parts kept is left open: any key from ".f.png" up to ".b.c.d.e.f.png" passes,
    // as long as the first part is cut off. Otherwise each such name would need a key of its own.
    EXPECT_EQ(key.find("a."), std::string_view::npos) << key;
    EXPECT_TRUE(key.ends_with(".f.png")) << key;
    ASSERT_TRUE(FileTypeSuffixKey("noext", &key));
    EXPECT_EQ(key, "");
    ASSERT_TRUE(FileTypeSuffixKey("UPPER.PNG", &key));
    EXPECT_EQ(key, ".PNG");
    for (const char* wholeName :
         {"Makefile", "makefile.am", "README", "readme.txt", "core", "libc.so.6", "notes.txt~",
          "123.vdr", "sconscript.py", ".bashrc", ".hidden.txt"})
        EXPECT_FALSE(FileTypeSuffixKey(wholeName, &key)) << wholeName;
}

TEST_F(FileTypesTest, GlobsMatchAsTheShellDoes) {
    // Edge cases of the syntax: a star may match nothing and also takes a leading dot, a question
    // mark needs exactly one character, and the pattern must cover the name to its end, so
    // "*a*b*c" fails on a trailing d. A "]" directly after "[" is a member of the set, which is
    // why "[]x]*" matches "]abc", and a "[" that is never closed stands for itself.
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.png", "photo.png", true},
        {"*.png", ".png", true},
        {"*.png", "photo.png.bak", false},
        {"readme*", "readme", true},
        {"readme*", "readme.txt", true},
        {"readme*", "xreadme", false},
        {"*.so.[0-9]*", "libc.so.6", true},
        {"*.so.[0-9]*", "libc.so.x", false},
        {"*.so.[0-9]*", "libc.so.6.1.2", true},
        {"[0-9][0-9][0-9].vdr", "123.vdr", true},
        {"[0-9][0-9][0-9].vdr", "12a.vdr", false},
        {"*.anim[1-9j]", "x.animj", true},
        {"*.anim[1-9j]", "x.anim0", false},
        {"*.[!a-z]", "x.1", true},
        {"*.[!a-z]", "x.q", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*a*b*c", "xxaybzzc", true},
        {"*a*b*c", "xxaybzzcd", false},
        {"[]x]*", "]abc", true},
        {"[unclosed", "[unclosed", true},
        {"*~", "notes~", true},
        {"*~", "notes", false},
        {"", "", true},
        {"*", "", true},
        {"?", "", false},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(GlobMatches(entry.pattern, entry.name), entry.matches)
            << entry.pattern << " " << entry.name;
}

// Every pattern of the MIME database, turned into names, answers as the database itself does,
// whether the answer was cached by an earlier name of the same suffix or not.
TEST_F(FileTypesTest, CachedAnswersAreTheDatabasesAnswers) {
    // Patterns are gathered from both folders. A file that can't be opened simply yields no lines,
    // and the test is skipped only if neither gives a pattern.
    std::vector<std::string> patterns;
    for (const char* path : {"/usr/share/mime/globs2", "/usr/local/share/mime/globs2"}) {
        std::ifstream file(path);
        std::string line;
        while (std::getline(file, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            // The pattern is the third colon-separated field, and a fourth may hold flags.
            // "50:text/x-c++src:*.C:cs" gives "*.C"; without a fourth field, end is npos and the
            // rest of the line is taken.
            const size_t start = line.find(':', line.find(':') + 1);
            const size_t end = line.find(':', start + 1);
            patterns.push_back(
                line.substr(start + 1, end == std::string::npos ? end : end - start - 1));
        }
    }
    if (patterns.empty())
        GTEST_SKIP() << "no glob file of shared-mime-info";

    // Builds a name from a pattern by putting the given text for each star and one fitting
    // character for each other wildcard. "*.so.[0-9]*" with "file" becomes "file.so.0file".
    const auto instance = [](const std::string& pattern, const std::string& star) {
        std::string name;
        for (size_t at = 0; at < pattern.size(); ++at) {
            if (pattern[at] == '*') {
                name += star;
            } else if (pattern[at] == '?') {
                name += 'q';
            } else if (pattern[at] == '[') {
                // The search starts two places on, so that a "]" standing first in the set counts
                // as a member and not as its end. The first member stands for the set, and the
                // index jumps to the closing bracket, or past the end of the pattern if there is
                // none.
                const size_t end = pattern.find(']', at + 2);
                name += pattern[at + 1];
                at = end == std::string::npos ? pattern.size() : end;
            } else {
                name += pattern[at];
            }
        }
        return name;
    };
    std::vector<std::string> names;
    for (const std::string& pattern : patterns) {
        // The star texts steer names towards other patterns too: "*.gz" becomes file.gz, .gz,
        // a.b.gz and x.tar.gz, and the last belongs to the longer "*.tar.gz". The variants added
        // below break whole-name matches ("prefix.Makefile"), hide the suffix behind another
        // (".bak") and change the case.
        for (const char* star : {"file", "", "a.b", "x.tar"}) {
            const std::string name = instance(pattern, star);
            names.push_back(name);
            names.push_back("prefix." + name);
            names.push_back(name + ".bak");
            std::string upper = name;
            for (char& c : upper)
                c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            names.push_back(upper);
        }
    }
    // Pairs that share a last suffix but not a type.
    for (const char* name : {"x.gz",    "x.tar.gz",  "READ",  "README", "foo.am", "Makefile.am",
                             "foo.6",   "libc.so.6", "corex", "core",   "foo.c",  "foo.C",
                             "12a.vdr", "123.vdr",   "a",     "a~",     "x.py",   "sconscript.py",
                             "x.anim",  "x.anim1",   "x.v",   "x,v"})
        names.push_back(name);

    size_t checked = 0;
    for (const std::string& name : names) {
        // ASSERT stops at the first mismatch, since one bad cache entry would otherwise repeat for
        // thousands of names. The later second pass catches an entry that was right when stored
        // but was spoilt by a name that came after it.
        const std::u16string expected = FileTypeNameUncached(name);
        ASSERT_EQ(Narrow(FileTypeName(name)), Narrow(expected)) << name;
        ++checked;
    }
    // And once more, all from the cache.
    for (const std::string& name : names)
        ASSERT_EQ(Narrow(FileTypeName(name)), Narrow(FileTypeNameUncached(name))) << name;
    // Each pattern contributes 16 names (four star texts, four variants), so this fails if the
    // generation above ever stops producing them.
    EXPECT_GT(checked, patterns.size());
}

TEST_F(FileTypesTest, NamesKeepTheirAddresses) {
    // Callers may hold on to the returned references, so adding entries must not move existing
    // ones. The loop asks for 2000 different suffixes, ".0x" to ".1999x", to make a container that
    // relocates its elements show itself. Comparing addresses also shows that first.png and
    // other.png share one string.
    const std::u16string* first = &FileTypeName("first.png");
    const std::u16string* mime = &MimeTypeName("inode/directory");
    for (int i = 0; i < 2000; ++i)
        FileTypeName("file." + std::to_string(i) + "x");
    EXPECT_EQ(&FileTypeName("other.png"), first);
    EXPECT_EQ(&MimeTypeName("inode/directory"), mime);
    EXPECT_EQ(Narrow(*first), "PNG image");
}

TEST_F(FileTypesTest, SpecialFilesHaveTheirMimeNames) {
    // A type that the database knows only as generic data reads "unknown", whereas a MIME name it
    // doesn't have at all gives an empty string. The folder text is the raw lower-case "folder"
    // here, unlike the "Folder" of FolderTypeName.
    const NameCase cases[] = {
        {"inode/directory", "folder"},
        {"inode/fifo", "pipe"},
        {"inode/socket", "socket"},
        {"inode/chardevice", "character device"},
        {"inode/blockdevice", "block device"},
        {"inode/symlink", "symbolic link"},
        {"inode/mount-point", "mount point"},
        {"application/octet-stream", "unknown"},
        {"no/such-type", ""},
    };
    for (const NameCase& entry : cases)
        EXPECT_EQ(Narrow(MimeTypeName(entry.fileName)), entry.typeName) << entry.fileName;
}

// Folders take the MIME data's comment for inode/directory in the user's language, and "Folder"
// where it has none (or only the English text, whatever its case).
TEST_F(FileTypesTest, FoldersAreNamedInTheUsersLanguage) {
    struct Case {
        QLocale locale;
        const char* typeName;
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "Ordner"},
        {QLocale(QLocale::German, QLocale::Austria), "Ordner"},
        {QLocale(QLocale::French, QLocale::France), "dossier"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "フォルダー"},
        {QLocale(QLocale::Portuguese, QLocale::Brazil), "Pasta"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "Folder"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "Folder"},
        {QLocale(QLocale::Swahili, QLocale::Kenya), "Folder"},
        {QLocale::c(), "Folder"},
    };
    for (const Case& c : cases) {
        // The locale changes on each turn, so the uncached lookup is needed: a remembered name
        // would belong to an earlier locale. EXPECT lets the loop run on to the reset below,
        // without which later tests would see the last locale of a failing run.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(Narrow(FolderTypeNameUncached()), c.typeName) << c.locale.name().toStdString();
    }
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(Narrow(FolderTypeName()), "Folder");
}

TEST_F(FileTypesTest, TypeIconsComeFromTheThemeOrTheStyle) {
    const HIMAGELIST small = SystemImageList(true);
    const int png = FileTypeIconIndex("photo.png");
    // An ASSERT, because the index is used to fetch an icon from the list right after. The icon
    // may be the exact type's or the generic one, depending on what the theme offers.
    ASSERT_GE(png, 0);
    EXPECT_EQ(FileTypeIconIndex("other.PNG"), png);
    const QString pngIcon = ImageListIcon(small, png).name();
    EXPECT_TRUE(pngIcon == "image-png" || pngIcon == "image-x-generic") << pngIcon.toStdString();

    const int text = FileTypeIconIndex("notes.txt");
    EXPECT_NE(text, png);
    const QString textIcon = ImageListIcon(small, text).name();
    EXPECT_TRUE(textIcon == "text-plain" || textIcon == "text-x-generic") << textIcon.toStdString();

    // The theme's icon name is the MIME name with the slash turned into a hyphen. A type without
    // any icon falls back to the style's file icon.
    EXPECT_EQ(MimeTypeIconIndex("inode/directory"), SystemIconIndex("inode-directory"));
    EXPECT_EQ(MimeTypeIconIndex("no/such-type"), SystemStyleFileIconIndex());
    EXPECT_FALSE(ImageListIcon(small, SystemStyleFileIconIndex()).isNull());
    for (const char* mime : {"inode/fifo", "inode/socket", "inode/chardevice", "inode/symlink"}) {
        const int index = MimeTypeIconIndex(mime);
        ASSERT_GE(index, 0) << mime;
        EXPECT_FALSE(ImageListIcon(small, index).isNull()) << mime;
        EXPECT_EQ(MimeTypeIconIndex(mime), index) << mime;
    }
    // By now both types have been looked up, so a new name of a known type and a repeated MIME
    // name must reuse their images. A growing count would mean that every lookup adds a copy.
    const int count = ImageList_GetImageCount(small);
    FileTypeIconIndex("again.png");
    MimeTypeIconIndex("inode/fifo");
    EXPECT_EQ(ImageList_GetImageCount(small), count);
}

} // namespace

// The quick test that no whole-name pattern can match must never pass over one that does:
// SuffixKey answers as trying every such pattern on the lower-cased name would.
TEST_F(FileTypesTest, SuffixKeysAgreeWithTryingEveryPattern) {
    const std::vector<std::string> patterns = {"*.txt",       "*.tar.gz",    "*.TXT",
                                               "*.[1-9]",     "Makefile",    "README*",
                                               "*~",          "*.so.[0-9]*", "[0-9][0-9][0-9].vdr",
                                               "*,v",         "*%",          "core",
                                               "sconscript.*"};
    const FileNameGlobs globs(patterns);
    // The patterns from above that aren't a star, a dot and a fixed-length ending, written in
    // lower case as SuffixKey compares them. "*.[1-9]" is left out because it still describes a
    // suffix, "*.so.[0-9]*" is listed because of its trailing star. A change to either list needs
    // the matching change in the other.
    const std::vector<std::string> others = {
        "makefile", "readme*", "*~",   "*.so.[0-9]*", "[0-9][0-9][0-9].vdr",
        "*,v",      "*%",      "core", "sconscript.*"};
    const auto lower = [](std::string text) {
        // Only ASCII letters change; the bytes of "é" or of invalid UTF-8 pass through as they
        // are.
        for (char& c : text)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return text;
    };
    for (const char* name : {"Makefile",
                             "MAKEFILE",
                             "makefile.txt",
                             "xMakefile",
                             "README",
                             "readme.TXT",
                             "ReadMe7",
                             "read.me",
                             "notes.txt~",
                             "notes~.txt",
                             "libc.so.6",
                             "LIBC.SO.6",
                             "libc.so.x",
                             "libc.so",
                             "123.vdr",
                             "123.VDR",
                             "12v.vdr",
                             "a123.vdr",
                             "file,v",
                             "FILE,V",
                             "file,v.txt",
                             "50%",
                             "5%.txt",
                             "core",
                             "CORE",
                             "core.txt",
                             "corex",
                             "sconscript.py",
                             "SConscript.PY",
                             "a.b.c.txt",
                             "archive.tar.gz",
                             "ARCHIVE.TAR.GZ",
                             "x.tar.gz.txt",
                             "noext",
                             "v6",
                             "vdr123",
                             "..txt",
                             ".txt",
                             "",
                             "x",
                             "photo.1",
                             "photo.v",
                             "IMG_0016.JPG",
                             "Track 7.mp3",
                             "data9120",
                             "report 3.tar.gz",
                             "\xc3\xa9t\xc3\xa9.txt",
                             "\xff\xfe~"}) {
        const std::string lowered = lower(name);
        bool whole = false;
        for (const std::string& pattern : others)
            whole = whole || GlobMatches(pattern, lowered);
        std::string_view key;
        const bool bySuffix = globs.SuffixKey(name, &key);
        if (whole) {
            EXPECT_FALSE(bySuffix) << name;
            continue;
        }
        // The last two dot-separated parts decide (the longest suffix pattern has two dots).
        const std::string_view full(name);
        // Walks back over at most two dots. In "x.tar.gz.txt" start goes from 12 to 8 and then to
        // 5, giving ".gz.txt"; "noext" has no dot, so start stays at the end and the key is empty.
        // The start > 0 test also keeps start - 1 from wrapping around for an empty name.
        size_t start = full.size();
        for (int dots = 0; dots < 2 && start > 0; ++dots) {
            const size_t dot = full.rfind('.', start - 1);
            if (dot == std::string_view::npos)
                break;
            start = dot;
        }
        // Nothing is left in front of the suffix, as with ".txt", "..txt" or the empty name, so
        // the ending can't stand for the name and SuffixKey must refuse.
        if (start == 0) {
            EXPECT_FALSE(bySuffix) << name;
            continue;
        }
        ASSERT_TRUE(bySuffix) << name;
        EXPECT_EQ(key, full.substr(start)) << name;
    }
    // Names of the same suffix in turn with other names: the type of the last suffix looked up
    // is never another name's.
    for (int round = 0; round < 2; ++round)
        for (const char* name : {"a.txt", "b.TXT", "Makefile", "c.txt", "d.png", "e.txt", "README",
                                 "f.png", "x.tar.gz", "y.gz", "z.tar.gz", "noext", "g.txt"})
            ASSERT_EQ(Narrow(FileTypeName(name)), Narrow(FileTypeNameUncached(name))) << name;
}

// The recent suffixes are compared packed: more suffixes than are remembered, in turn, with
// suffixes that differ only in case, past their eighth byte, in length by a trailing byte, or
// that are too long to pack, and whole names in between, each answer as the database's.
TEST_F(FileTypesTest, RecentSuffixesAnswerAsTheDatabase) {
    // ".abcdefgh", ".abcdefghi" and ".abcdefghij" agree in their first eight bytes and each adds
    // one byte to the one before, so a comparison that ignored the tail or the length would mix
    // them up. ".txt", ".TXT" and ".Txt" do the same for case.
    const std::vector<std::string> names = {"a.txt",
                                            "b.TXT",
                                            "c.Txt",
                                            "d.png",
                                            "e.tar.gz",
                                            "f.gz",
                                            "g.tar.bz2",
                                            "h.bz2",
                                            "i.mp3",
                                            "j.cpp",
                                            "k.c",
                                            "l.C",
                                            "m.jpg",
                                            "n.jpeg",
                                            "o.pdf",
                                            "p.html",
                                            "q.htm",
                                            "r.abcdefgh",
                                            "s.abcdefghi",
                                            "t.abcdefghij",
                                            "u.pkg.tar.zst",
                                            "v.longsuffix1",
                                            "w.longsuffix12",
                                            "x.longersuffix99",
                                            "y.x",
                                            "noext",
                                            "Makefile",
                                            "README",
                                            "libz.so.1",
                                            "notes.txt~",
                                            "z.odt",
                                            "ab.ods",
                                            "ac.tar.xz",
                                            "ad.xz",
                                            "ae.svg",
                                            "af.svgz",
                                            "ag.desktop",
                                            "ah.deb"};
    for (int round = 0; round < 3; ++round) {
        // The steps are 5, 10 and 15 over 38 names. 5 and 15 share no factor with 38, so those
        // rounds reach every name; 10 reaches the 19 even positions, each twice. When adding
        // names, keep the count free of the factors 3 and 5, or rounds will skip more of them.
        for (size_t at = 0; at < names.size(); ++at) {
            // Forwards, then with a stride, so that the remembered set differs each round.
            const std::string& name = names[(at * (round + 1) * 5) % names.size()];
            ASSERT_EQ(Narrow(FileTypeName(name)), Narrow(FileTypeNameUncached(name)))
                << name << " round " << round;
            // Starts at -1 so that a call that leaves it unset doesn't pass for a real index. The
            // combined lookup must return the very same string object as FileTypeName, hence the
            // comparison of addresses, and the same icon index as the separate call.
            int index = -1;
            const std::u16string& both = FileTypeNameAndIconIndex(name, &index);
            ASSERT_EQ(&both, &FileTypeName(name)) << name;
            ASSERT_EQ(index, FileTypeIconIndex(name)) << name;
        }
    }
}

// The quick test keeps only the smallest literal sets: a pattern whose literal holds another's
// is still found, and so is one of the same first byte or starting with a wildcard.
TEST_F(FileTypesTest, SmallestLiteralSetsStillFindEveryPattern) {
    // "read" covers "readme*" and "readme.first", and "ab" covers "*abc*", since a name holding
    // the longer text also holds the shorter. The near misses must stay true: "ba.txt" has the
    // letters in the wrong order, "aXb.txt" has them apart, and "yx.tar.gz" has its x in second
    // place, while "X1.tar.gz" matches "x*" once lower-cased.
    const FileNameGlobs globs(
        {"*.txt", "read*", "readme*", "readme.first", "*ab*", "*abc*", "x*", "*.tar.gz"});
    const struct {
        const char* name;
        bool bySuffix;
    } cases[] = {
        {"read.txt", false},  {"README.txt", false}, {"readme.first", false}, {"rea.txt", true},
        {"cab.txt", false},   {"CABC.txt", false},   {"ba.txt", true},        {"x.txt", false},
        {"X1.tar.gz", false}, {"yx.tar.gz", true},   {"dear.txt", true},      {"aXb.txt", true},
        {"ab.tar.gz", false}, {"e.d.tar.gz", true},
    };
    for (const auto& entry : cases) {
        std::string_view key;
        EXPECT_EQ(globs.SuffixKey(entry.name, &key), entry.bySuffix) << entry.name;
    }
}

/*
 * Builds its sample names in layers: a fixed list of byte strings, random joins of them, and from
 * both a list of name pairs and a folder on disk. Names stay raw bytes in std::string, since many
 * of them are no valid UTF-8. NameOrderPairs and MakeAwkwardFolder each seed their own generator
 * with a constant, so with the same standard library a failing name comes back on the next run.
 */
#include "tests/shellapi/NameOrderSamples.h"

#include <filesystem>

#include "tests/support/TestEnvironment.h"

const std::vector<std::string>& AwkwardNamePieces() {
    // Joining can also repair a broken piece: "\xe2\x82" followed by "\x80" is a whole three-byte
    // character, while either alone is invalid.
    static const std::vector<std::string> pieces = {
        "a",
        "A",
        "b",
        "Z",
        "z",
        "k",
        "K",
        "s",
        "S",
        "0",
        "00",
        "1",
        "9",
        "10",
        "007",
        "99999999999999999999",
        " ",
        ".",
        "_",
        "-",
        "~",
        "\xc3\xa4",
        "\xc3\x84",
        "\xc3\xa9",
        "\xe2\x84\xaa",
        "\xc5\xbf",
        "\xf0\x9f\x98\x80",
        "\xff",
        "\x80",
        "\xbf",
        "\xc3",
        "\xe2\x82",
        "\xf0\x9f",
        "\xc0\xaf",
        "\xed\xa0\x80",
        "\xf4\x90\x80\x80",
        "\x7f",
        "report ",
        "IMG_",
        "folder 0042",
        "Track ",
        "\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe",
    };
    return pieces;
}

std::string RandomName(std::mt19937& random, size_t pieces) {
    const std::vector<std::string>& all = AwkwardNamePieces();
    // Both bounds are inclusive, hence size() - 1. With zero pieces the loop below is skipped and
    // the name is empty.
    std::uniform_int_distribution<size_t> pick(0, all.size() - 1);
    std::string name;
    for (size_t i = 0; i < pieces; ++i)
        name += all[pick(random)];
    return name;
}

std::vector<std::pair<std::string, std::string>> NameOrderPairs() {
    std::mt19937 random(20240611);
    // Zero is a possible length, so a pair may hold empty names or two equal ones.
    std::uniform_int_distribution<size_t> length(0, 6);
    // Four equally likely values: three rounds in four get a stem, and one in four replaces the
    // second name by the first plus one piece.
    std::uniform_int_distribution<int> coin(0, 3);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int round = 0; round < 40000; ++round) {
        // Mostly names that share a stem, short or longer than a word, as siblings do.
        const std::string stem = coin(random) ? RandomName(random, length(random)) : "";
        std::string first = stem + RandomName(random, length(random));
        std::string second = stem + RandomName(random, length(random));
        if (coin(random) == 0)
            second = first + RandomName(random, 1); // one a prefix of the other
        pairs.emplace_back(std::move(first), std::move(second));
    }
    // Ordered pairs, each piece with itself included: 42 x 42 pieces in three settings give 5,292
    // pairs.
    for (const std::string& piece : AwkwardNamePieces()) {
        for (const std::string& other : AwkwardNamePieces()) {
            pairs.emplace_back(piece, other);
            pairs.emplace_back("same stem " + piece, "same stem " + other);
            // The uneven tails set leading zeros against each other: piece "0" on both sides gives
            // "x01" and "x001", equal in value but not in bytes.
            pairs.emplace_back("x" + piece + "1", "x" + other + "01");
        }
    }
    return pairs;
}

std::set<std::string> AwkwardFolder::Names() const {
    std::set<std::string> names = files;
    names.insert(folders.begin(), folders.end());
    for (const auto& link : links)
        names.insert(link.second);
    return names;
}

AwkwardFolder MakeAwkwardFolder(const std::string& root, size_t count, bool links) {
    AwkwardFolder made;
    // These 30 files and the 8 folders below are made whatever `count` says; with the 4 links that
    // is 42 entries before a random name is added.
    made.files = {
        "file9",    "file10",   "File9",     "file09",     "FILE9.txt",    "file9.txt",
        "a",        "A",        "\xc3\xa4",  "\xc3\x84",   "\xe2\x84\xaa", "k",
        "K",        "\xc5\xbf", "s",         "\xff",       "x\x80y",       "img007b",
        "img7c",    "007",      "7",         "0",          "00",           ".hidden",
        ".Hidden2", "report 2", "report 10", "Report 2 b", "report 0002",  "\xc3\xa9t\xc3\xa9"};
    made.folders = {"folder 0042",     "Folder 42", "folder 7", ".hidden-folder",
                    "\xc3\x84-folder", "\xfe-dir",  "9",        "010"};
    if (links)
        made.links = {{"folder 7", "link-to-folder"},
                      {"Folder 42", "a-link-to-folder"},
                      {"file9", "link-to-file"},
                      {"nowhere", "broken-link"}};
    std::mt19937 random(7);
    std::uniform_int_distribution<size_t> pieces(1, 4);
    std::uniform_int_distribution<int> kind(0, 6);
    while (made.files.size() + made.folders.size() + made.links.size() < count) {
        const std::string name = RandomName(random, pieces(random));
        // "." and ".." exist in every directory, and a file and a folder cannot share a name, so
        // such draws are dropped and drawn again.
        if (name == "." || name == ".." || name.size() > 200 || made.files.count(name) ||
            made.folders.count(name))
            continue;
        (kind(random) == 0 ? made.folders : made.files).insert(name);
    }
    for (const std::string& name : made.files)
        WriteFixtureFile(root + "/" + name);
    for (const std::string& name : made.folders)
        MakeFixtureFolder(root + "/" + name);
    // The targets are relative, so they resolve inside `root`. A symlink needs no existing target,
    // which lets "nowhere" stay broken.
    for (const auto& [target, name] : made.links)
        std::filesystem::create_symlink(target, root + "/" + name);
    return made;
}

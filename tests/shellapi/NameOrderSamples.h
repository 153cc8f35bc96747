#pragma once
// Names for the name order's tests: pieces that meet at awkward places, random names made of
// them, the pairs every comparison of names is checked on, and a folder of awkward names.

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Digit runs and zeros, case pairs (also those that fold across ASCII: KELVIN SIGN to k, LONG S
// to s), multi-byte characters, truncated and overlong sequences, encoded surrogates and stray
// bytes.
const std::vector<std::string>& AwkwardNamePieces();
std::string RandomName(std::mt19937& random, size_t pieces);
// About 42,000 pairs: mostly siblings that share a stem, one a prefix of the other, and every
// two pieces side by side, after a shared stem and between digits.
std::vector<std::pair<std::string, std::string>> NameOrderPairs();

// The awkward-name folder: digits with and without leading zeros, case pairs, characters that
// fold across ASCII, bytes that are no UTF-8, hidden names, folders among the files, and random
// names made of the pieces above, `count` entries in all; with `links`, also links to folders
// and files and a broken link (a link's kind is known only once its status is read).
struct AwkwardFolder {
    std::set<std::string> files;
    std::set<std::string> folders;
    std::vector<std::pair<std::string, std::string>> links; // target, name
    // Every entry's name.
    std::set<std::string> Names() const;
};
// Writes the folder's entries into `root`, which exists.
AwkwardFolder MakeAwkwardFolder(const std::string& root, size_t count, bool links);

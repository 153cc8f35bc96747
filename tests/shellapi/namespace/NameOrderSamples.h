#pragma once
// Names for the name order's tests: pieces that meet at awkward places, random names made of
// them, and the pairs every comparison of names is checked on.

#include <random>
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

#pragma once
// The MIME database's file-name patterns, read to know which part of a name decides its type.
// Most patterns are suffixes ("*.png", "*.tar.gz"): every name that ends in the same last few
// dot-separated parts has the same type, so one look-up serves them all. The others (exact names
// such as "Makefile", prefixes such as "README*", "*~") may match a name by its other parts;
// names that one of them may match are looked up by their whole name.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Shell-style matching of a lower-case pattern ("*", "?", "[a-z]", "[!0-9]") against a name whose
// ASCII letters are lower-cased, byte by byte.
bool GlobMatches(std::string_view pattern, std::string_view name);

class FileNameGlobs {
public:
    explicit FileNameGlobs(const std::vector<std::string>& patterns);
    // The process's patterns: the glob files of every MIME folder, read once.
    static const FileNameGlobs& Instance();

    // The suffix that decides the name's type ("" for names without a dot), or false when a
    // pattern other than a plain suffix may match the name, or the name is all suffix
    // (".bashrc").
    bool SuffixKey(std::string_view name, std::string_view* key) const;

private:
    // A set of byte values folded onto 64 bits (a letter's two cases share a bit, some other
    // bytes share one too): a name whose set lacks a bit of a pattern's literal cannot
    // match it.
    using ByteSet = std::uint64_t;
    struct OtherPattern {
        std::string glob;    // lower-cased
        std::string literal; // the longest run of plain characters, which every match contains
        ByteSet literalBytes = 0;
    };

    void Add(std::string_view pattern);
    // The quick test's sets, by lower-cased first byte, once all patterns are in.
    void CollectLiteralSets();
    bool OtherPatternMayMatch(std::string_view name, ByteSet nameBytes) const;
    // The exact test, for names that passed the quick one.
    bool OtherPatternMatches(std::string_view name, ByteSet nameBytes) const;

    size_t suffixDots = 1;
    // Patterns that begin with a plain character, by that character; then those that begin with
    // a wildcard.
    std::array<std::vector<OtherPattern>, 256> byFirstByte;
    std::vector<OtherPattern> wildcardFirst;
    // For the quick test of a name with a given first byte: the literal sets of the patterns it
    // may meet (those of that byte and the wildcard-first ones), without repeats and without
    // sets that hold another one (a name that has the larger has the smaller). Names are
    // looked at one by one with no state, so this is all the quick test reads.
    std::array<std::vector<ByteSet>, 256> literalSetsByFirstByte;
    std::vector<ByteSet> wildcardLiteralSets; // for the empty name
};

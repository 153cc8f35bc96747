#include "platform/shellapi/formats/FileNameGlobs.h"

#include <QMimeDatabase>
#include <QStandardPaths>

#include <algorithm>
#include <bit>
#include <sstream>

#include "platform/shellapi/filesystem/FileSystemAccess.h"

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return LowerAscii(c); });
    return lower;
}

// Whether the name, its ASCII letters lower-cased, holds a lower-case literal: the search of the
// lower-cased name, without making it.
bool ContainsLowered(std::string_view name, std::string_view literal) {
    if (literal.size() > name.size())
        return false;
    if (literal.empty())
        return true;
    for (size_t at = 0; at + literal.size() <= name.size(); ++at) {
        if (LowerAscii(name[at]) != literal[0])
            continue;
        size_t matched = 1;
        while (matched < literal.size() && LowerAscii(name[at + matched]) == literal[matched])
            ++matched;
        if (matched == literal.size())
            return true;
    }
    return false;
}

// The bit of a byte in a ByteSet: letters (either case) and digits have one each, the rest of
// ASCII share the remaining bits, every other byte takes the last.
constexpr std::array<std::uint64_t, 256> FoldedBits = [] {
    std::array<std::uint64_t, 256> bits{};
    unsigned next = 36;
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned bit = 63;
        if (byte >= 'a' && byte <= 'z')
            bit = byte - 'a';
        else if (byte >= 'A' && byte <= 'Z')
            bit = byte - 'A';
        else if (byte >= '0' && byte <= '9')
            bit = 26 + byte - '0';
        else if (byte < 0x80)
            bit = 36 + (next++ - 36) % 27;
        bits[byte] = std::uint64_t{1} << bit;
    }
    return bits;
}();

bool IsWildcard(char c) {
    return c == '*' || c == '?' || c == '[';
}

// The end of a bracket expression that starts at `at`, or npos when it is not closed.
size_t BracketEnd(std::string_view pattern, size_t at) {
    size_t end = at + 1;
    if (end < pattern.size() && (pattern[end] == '!' || pattern[end] == '^'))
        ++end;
    if (end < pattern.size() && pattern[end] == ']')
        ++end;
    while (end < pattern.size() && pattern[end] != ']')
        ++end;
    return end < pattern.size() ? end : std::string_view::npos;
}

bool BracketMatches(std::string_view bracket, char c) {
    size_t at = 1;
    bool negated = false;
    if (at < bracket.size() && (bracket[at] == '!' || bracket[at] == '^')) {
        negated = true;
        ++at;
    }
    bool matched = false;
    const size_t end = bracket.size() - 1;
    for (bool first = true; at < end; first = false) {
        if (bracket[at] == ']' && !first)
            break;
        const char low = bracket[at];
        if (at + 2 < end && bracket[at + 1] == '-') {
            matched = matched || (c >= low && c <= bracket[at + 2]);
            at += 3;
        } else {
            matched = matched || c == low;
            ++at;
        }
    }
    return matched != negated;
}

// The glob files as update-mime-database writes them: "weight:type:pattern[:flags]" in globs2,
// "type:pattern" in the older globs.
void ReadGlobFile(const std::string& path, bool weighted, std::vector<std::string>& patterns) {
    std::istringstream file(ReadSmallFile(path));
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t start = line.find(':');
        if (start == std::string::npos)
            continue;
        if (weighted) {
            start = line.find(':', start + 1);
            if (start == std::string::npos)
                continue;
        }
        const size_t end = weighted ? line.find(':', start + 1) : std::string::npos;
        patterns.push_back(
            line.substr(start + 1, end == std::string::npos ? end : end - start - 1));
    }
}

std::vector<std::string> DatabasePatterns() {
    std::vector<std::string> patterns;
    const QStringList folders =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                  QStandardPaths::LocateDirectory);
    for (const QString& folder : folders) {
        const std::string base = folder.toStdString();
        const size_t before = patterns.size();
        ReadGlobFile(base + "/globs2", true, patterns);
        if (patterns.size() == before)
            ReadGlobFile(base + "/globs", false, patterns);
    }
    // Without glob files Qt uses the database built into it; ask it for the patterns then (slow,
    // but only where no MIME folder exists).
    if (patterns.empty()) {
        for (const QMimeType& type : QMimeDatabase().allMimeTypes())
            for (const QString& pattern : type.globPatterns())
                patterns.push_back(pattern.toStdString());
    }
    return patterns;
}

} // namespace

bool GlobMatches(std::string_view pattern, std::string_view name) {
    size_t p = 0;
    size_t n = 0;
    size_t starPattern = std::string_view::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = ++p;
            starName = n;
            continue;
        }
        if (p < pattern.size()) {
            if (pattern[p] == '[') {
                const size_t end = BracketEnd(pattern, p);
                if (end != std::string_view::npos) {
                    if (BracketMatches(pattern.substr(p, end - p + 1), name[n])) {
                        p = end + 1;
                        ++n;
                        continue;
                    }
                } else if (name[n] == '[') {
                    ++p;
                    ++n;
                    continue;
                }
            } else if (pattern[p] == '?' || pattern[p] == name[n]) {
                ++p;
                ++n;
                continue;
            }
        }
        if (starPattern == std::string_view::npos)
            return false;
        p = starPattern;
        n = ++starName;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

FileNameGlobs::FileNameGlobs(const std::vector<std::string>& patterns) {
    for (const std::string& pattern : patterns)
        Add(pattern);
    CollectLiteralSets();
}

void FileNameGlobs::CollectLiteralSets() {
    const auto minimal = [](std::vector<ByteSet> sets) {
        std::sort(sets.begin(), sets.end());
        sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
        std::vector<ByteSet> kept;
        for (const ByteSet set : sets) {
            const bool holdsAnother = std::any_of(sets.begin(), sets.end(), [set](ByteSet other) {
                return other != set && (other & ~set) == 0;
            });
            if (!holdsAnother)
                kept.push_back(set);
        }
        // The smallest sets first: they are the likeliest to be in a name.
        std::sort(kept.begin(), kept.end(), [](ByteSet a, ByteSet b) {
            const int aBits = std::popcount(a);
            const int bBits = std::popcount(b);
            return aBits != bBits ? aBits < bBits : a < b;
        });
        return kept;
    };
    std::vector<ByteSet> wildcard;
    for (const OtherPattern& pattern : wildcardFirst)
        wildcard.push_back(pattern.literalBytes);
    wildcardLiteralSets = minimal(wildcard);
    for (size_t byte = 0; byte < byFirstByte.size(); ++byte) {
        std::vector<ByteSet> sets = wildcard;
        for (const OtherPattern& pattern : byFirstByte[byte])
            sets.push_back(pattern.literalBytes);
        literalSetsByFirstByte[byte] = minimal(std::move(sets));
    }
}

const FileNameGlobs& FileNameGlobs::Instance() {
    // Kept to the end of the process: type look-ups may come from other static objects' work.
    static const FileNameGlobs* globs = new FileNameGlobs(DatabasePatterns());
    return *globs;
}

void FileNameGlobs::Add(std::string_view pattern) {
    if (pattern.empty())
        return;
    const std::string lower = LowerAscii(pattern);
    // "*" then a part that starts with a dot and has no wildcard that may cross a dot: the type
    // is decided by that many last dot-separated parts of the name.
    if (lower.size() > 1 && lower[0] == '*' && lower[1] == '.') {
        bool plain = true;
        size_t dots = 0;
        for (size_t at = 1; at < lower.size() && plain; ++at) {
            if (lower[at] == '.') {
                ++dots;
            } else if (lower[at] == '*' || lower[at] == '?') {
                plain = false;
            } else if (lower[at] == '[') {
                const size_t end = BracketEnd(lower, at);
                plain = end != std::string::npos && lower.find('.', at) > end;
                at = end == std::string::npos ? at : end;
            }
        }
        if (plain) {
            suffixDots = std::max(suffixDots, dots);
            return;
        }
    }
    OtherPattern other{lower, {}};
    for (size_t at = 0; at < lower.size();) {
        if (IsWildcard(lower[at])) {
            const size_t end = lower[at] == '[' ? BracketEnd(lower, at) : at;
            at = end == std::string::npos ? at + 1 : end + 1;
            continue;
        }
        size_t end = at;
        while (end < lower.size() && !IsWildcard(lower[end]))
            ++end;
        if (end - at > other.literal.size())
            other.literal = lower.substr(at, end - at);
        at = end;
    }
    for (const char c : other.literal)
        other.literalBytes |= FoldedBits[static_cast<unsigned char>(c)];
    if (IsWildcard(lower[0]))
        wildcardFirst.push_back(std::move(other));
    else
        byFirstByte[static_cast<unsigned char>(lower[0])].push_back(std::move(other));
}

bool FileNameGlobs::OtherPatternMayMatch(std::string_view name, ByteSet nameBytes) const {
    // Most patterns' literals need a byte the name lacks, and are passed over without a search;
    // the name is lower-cased only when one remains.
    const std::vector<ByteSet>& sets =
        name.empty() ? wildcardLiteralSets
                     : literalSetsByFirstByte[static_cast<unsigned char>(LowerAscii(name[0]))];
    const bool candidate = std::any_of(sets.begin(), sets.end(), [nameBytes](ByteSet literal) {
        return (literal & ~nameBytes) == 0;
    });
    return candidate && OtherPatternMatches(name, nameBytes);
}

bool FileNameGlobs::OtherPatternMatches(std::string_view name, ByteSet nameBytes) const {
    // Names are short; a longer one is lower-cased on the heap. Only when a pattern is tried.
    char buffer[256];
    std::string longName;
    std::string_view lowerName;
    const auto lowered = [&]() -> std::string_view {
        if (lowerName.empty() && !name.empty()) {
            char* lower = buffer;
            if (name.size() > sizeof buffer) {
                longName.resize(name.size());
                lower = longName.data();
            }
            for (size_t at = 0; at < name.size(); ++at)
                lower[at] = LowerAscii(name[at]);
            lowerName = std::string_view(lower, name.size());
        }
        return lowerName;
    };
    const auto mayContain = [nameBytes](const OtherPattern& pattern) {
        return (pattern.literalBytes & ~nameBytes) == 0;
    };
    if (!name.empty()) {
        for (const OtherPattern& pattern :
             byFirstByte[static_cast<unsigned char>(LowerAscii(name[0]))])
            if (mayContain(pattern) && GlobMatches(pattern.glob, lowered()))
                return true;
    }
    for (const OtherPattern& pattern : wildcardFirst) {
        if (mayContain(pattern) && ContainsLowered(name, pattern.literal) &&
            GlobMatches(pattern.glob, lowered()))
            return true;
    }
    return false;
}

bool FileNameGlobs::SuffixKey(std::string_view name, std::string_view* key) const {
    // One pass from the end: the name's byte set, and the start of its last `suffixDots`
    // dot-separated parts.
    ByteSet nameBytes = 0;
    size_t start = name.size();
    size_t dots = 0;
    for (size_t at = name.size(); at-- > 0;) {
        const char c = name[at];
        nameBytes |= FoldedBits[static_cast<unsigned char>(c)];
        if (c == '.' && dots < suffixDots) {
            start = at;
            ++dots;
        }
    }
    // A suffix pattern's "*" stands for at least one character in the MIME database: ".html"
    // alone is no HTML document. A name that is all suffix is therefore its own key.
    if (start == 0 || OtherPatternMayMatch(name, nameBytes))
        return false;
    *key = name.substr(start);
    return true;
}

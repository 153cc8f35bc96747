#include "platform/shellapi/FileNameGlobs.h"

#include <QMimeDatabase>
#include <QStandardPaths>

#include <algorithm>
#include <fstream>

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return LowerAscii(c); });
    return lower;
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
    std::ifstream file(path);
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
    const auto mayContain = [nameBytes](const OtherPattern& pattern) {
        return (pattern.literalBytes & ~nameBytes) == 0;
    };
    const std::vector<OtherPattern>* sameFirst =
        name.empty() ? nullptr : &byFirstByte[static_cast<unsigned char>(LowerAscii(name[0]))];
    const bool candidate =
        (sameFirst && std::any_of(sameFirst->begin(), sameFirst->end(), mayContain)) ||
        std::any_of(wildcardFirst.begin(), wildcardFirst.end(), mayContain);
    return candidate && OtherPatternMatches(name, nameBytes);
}

bool FileNameGlobs::OtherPatternMatches(std::string_view name, ByteSet nameBytes) const {
    // Names are short; a longer one is lower-cased on the heap.
    char buffer[256];
    std::string longName;
    char* lower = buffer;
    if (name.size() > sizeof buffer) {
        longName.resize(name.size());
        lower = longName.data();
    }
    for (size_t at = 0; at < name.size(); ++at)
        lower[at] = LowerAscii(name[at]);
    const std::string_view lowerName(lower, name.size());
    const auto mayContain = [nameBytes](const OtherPattern& pattern) {
        return (pattern.literalBytes & ~nameBytes) == 0;
    };
    if (!lowerName.empty()) {
        for (const OtherPattern& pattern : byFirstByte[static_cast<unsigned char>(lowerName[0])])
            if (mayContain(pattern) && GlobMatches(pattern.glob, lowerName))
                return true;
    }
    for (const OtherPattern& pattern : wildcardFirst) {
        if (mayContain(pattern) && lowerName.find(pattern.literal) != std::string_view::npos &&
            GlobMatches(pattern.glob, lowerName))
            return true;
    }
    return false;
}

bool FileNameGlobs::SuffixKey(std::string_view name, std::string_view* key) const {
    ByteSet nameBytes = 0;
    for (const char c : name)
        nameBytes |= FoldedBits[static_cast<unsigned char>(c)];
    if (OtherPatternMayMatch(name, nameBytes))
        return false;
    size_t start = name.size();
    for (size_t dots = 0; dots < suffixDots;) {
        const size_t dot = start == 0 ? std::string_view::npos : name.rfind('.', start - 1);
        if (dot == std::string_view::npos)
            break;
        start = dot;
        ++dots;
    }
    // A suffix pattern's "*" stands for at least one character in the MIME database: ".html"
    // alone is no HTML document. A name that is all suffix is therefore its own key.
    if (start == 0)
        return false;
    *key = name.substr(start);
    return true;
}

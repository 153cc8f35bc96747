/*
 * Converts file names between bytes, normally UTF-8, and UTF-16 text, such that bytes that are not
 * valid UTF-8 survive the round trip. DecodeFileNameAt decides what is valid: it yields one code
 * point, or an escape in U+DC80..U+DCFF for a byte that is part of no valid sequence. The
 * functions towards UTF-16 widen the ASCII prefix in bulk and leave the rest to that decoder.
 * AssignFileNameFromWide goes the other way and turns each escape back into its byte. The
 * functions share no state between calls.
 */
#include "platform/shellapi/filesystem/FileNameText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Escapes lie among the low surrogates, which the decoder refuses as encoded characters, so an
// escape cannot be confused with a real one.
constexpr char16_t escapeBase = 0xDC00;

void AppendUtf8(std::string& out, char32_t code) {
    char bytes[4];
    out.append(bytes, static_cast<size_t>(PutUtf8(bytes, code) - bytes));
}

// Eight ASCII bytes into eight units with one widening of the whole word.
void WidenEightAscii(const char* in, char16_t* out) {
    using Bytes = unsigned char __attribute__((vector_size(8)));
    using Units = char16_t __attribute__((vector_size(16)));
    Bytes bytes;
    // memcpy allows unaligned ends. The caller must have checked the high bits: each byte is only
    // zero-extended, so 0xE9 would come out as U+00E9 instead of being decoded.
    std::memcpy(&bytes, in, sizeof bytes);
    const Units units = __builtin_convertvector(bytes, Units);
    std::memcpy(out, &units, sizeof units);
}

} // namespace

// Writes one to four bytes without a terminator and returns the end; the caller provides the room.
// U+20AC becomes E2 82 AC. Surrogates are not refused here, so callers must sort them out first.
char* PutUtf8(char* out, char32_t code) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

void AppendUtf16(std::u16string* out, char32_t code) {
    if (code < 0x10000) {
        out->push_back(static_cast<char16_t>(code));
        return;
    }
    // U+1F600 leaves 0xF600: the upper ten bits give D83D, the lower ten DE00.
    code -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

// `at` must lie inside `bytes`. A failed sequence consumes only its lead byte, so the following
// bytes are tried afresh: E2 82 41 yields U+DCE2, U+DC82 and "A". `length` is therefore at least 1
// and callers' loops advance.
char32_t DecodeFileNameAt(std::string_view bytes, size_t at, size_t* length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    *length = 1;
    if (lead < 0x80)
        return lead;
    size_t count;
    char32_t code;
    if ((lead & 0xE0) == 0xC0) {
        count = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 4;
        code = lead & 0x07;
    } else {
        return escapeBase + lead;
    }
    // A sequence cut off by the end of the name is escaped, before the loop could read past it.
    if (at + count > bytes.size())
        return escapeBase + lead;
    for (size_t i = 1; i < count; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return escapeBase + lead;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Indexed by sequence length, to refuse overlong forms: C0 AF would decode to "/" and come
    // back as one byte. Encoded surrogates are refused too, or ED B2 80 would look like the escape
    // for byte 80.
    static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < minimum[count] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return escapeBase + lead;
    *length = count;
    return code;
}

void AppendWideFromFileName(std::u16string* out, std::string_view bytes) {
    std::u16string& text = *out;
    // Most names are ASCII: that prefix widens byte for byte, with no sequence to check, in one
    // pass over room for the whole name.
    const size_t start = text.size();
    // One unit per byte is always enough: even a four-byte sequence becomes only two units.
    text.resize(start + bytes.size());
    char16_t* units = text.data() + start;
    const char* in = bytes.data();
    size_t at = 0;
    // Eight bytes at a time while none has its high bit set, each word widened whole.
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + at, sizeof word);
        if (word & 0x8080808080808080u)
            break;
        WidenEightAscii(in + at, units + at);
    }
    // Takes the last bytes short of a full word, or the ASCII bytes before the one that stopped
    // the loop above.
    for (; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(in[at]);
        if (byte >= 0x80)
            break;
        units[at] = byte;
    }
    if (at == bytes.size())
        return;
    // Drops the unfilled units, since the loop below appends. The text still fits the reserved
    // room.
    text.resize(start + at);
    text.reserve(start + bytes.size());
    while (at < bytes.size()) {
        size_t length;
        AppendUtf16(&text, DecodeFileNameAt(bytes, at, &length));
        at += length;
    }
}

bool IsValidUtf8(std::string_view bytes) {
    for (size_t at = 0, length = 0; at < bytes.size(); at += length) {
        const char32_t code = DecodeFileNameAt(bytes, at, &length);
        // Only escapes fall in this range, as the decoder returns no surrogate from a valid
        // sequence.
        if (code >= escapeBase + 0x80 && code <= escapeBase + 0xFF)
            return false;
    }
    return true;
}

std::u16string WideFromFileName(std::string_view bytes) {
    std::u16string text;
    AppendWideFromFileName(&text, bytes);
    return text;
}

// `capacity` counts the terminator and must be at least 1, or `room` would wrap around. Returns
// the units written, without the terminator.
size_t PutWideFromFileName(std::string_view bytes, char16_t* out, size_t capacity) {
    const size_t room = capacity - 1;
    const size_t limit = bytes.size() < room ? bytes.size() : room;
    const char* in = bytes.data();
    size_t at = 0;
    // Eight bytes at a time while none has its high bit set, as in AppendWideFromFileName; the
    // last few through one more word that ends at the limit, overlapping what is written.
    constexpr std::uint64_t highBits = 0x8080808080808080u;
    std::uint64_t word;
    for (; at + 8 <= limit; at += 8) {
        std::memcpy(&word, in + at, sizeof word);
        if (word & highBits)
            break;
        WidenEightAscii(in + at, out + at);
    }
    // The last condition holds only when the loop ran out of whole words, not when it met a high
    // bit. With a limit of 13 it stops at 8; the word at 5 rewrites units 5 to 7 with the same
    // values and adds 8 to 12.
    if (at < limit && limit >= 8 && at + 8 > limit) {
        const size_t tail = limit - 8;
        std::memcpy(&word, in + tail, sizeof word);
        if (!(word & highBits)) {
            WidenEightAscii(in + tail, out + tail);
            at = limit;
        }
    }
    for (; at < limit; ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte >= 0x80)
            break;
        out[at] = byte;
    }
    // So far one byte made one unit, so `at` serves as an index into both. The rest is decoded
    // from the whole name, not from the part within the limit, so that no sequence is cut before
    // it is decoded.
    if (at < limit) {
        // Past the ASCII prefix a byte may take two units or none of its own: convert the rest
        // and cut the whole as before.
        const std::u16string rest = WideFromFileName(bytes.substr(at));
        const size_t more = rest.size() < room - at ? rest.size() : room - at;
        std::char_traits<char16_t>::copy(out + at, rest.data(), more);
        at += more;
    }
    out[at] = 0;
    return at;
}

void AssignFileNameFromWide(std::string* out, std::u16string_view text) {
    std::string& bytes = *out;
    size_t ascii = 0;
    while (ascii < text.size() && text[ascii] < 0x80)
        ++ascii;
    // Replaces the old content but keeps the string's buffer, so one string can serve for many
    // names.
    bytes.resize(ascii);
    char* data = bytes.data();
    for (size_t i = 0; i < ascii; ++i)
        data[i] = static_cast<char>(text[i]);
    if (ascii == text.size())
        return;
    // A unit takes at most three bytes and a pair four, so the appends below do not reallocate.
    bytes.reserve(text.size() + 3 * (text.size() - ascii));
    for (size_t at = ascii; at < text.size(); ++at) {
        const char16_t unit = text[at];
        // Pairs are tested before escapes, because a pair's second half may lie in the escape
        // range: D800 DC80 is U+10080, not an escaped byte 80.
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
            text[at + 1] <= 0xDFFF) {
            const char32_t code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                  (static_cast<char32_t>(text[at + 1]) - 0xDC00);
            AppendUtf8(bytes, code);
            ++at;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            // An escaped byte that was not valid UTF-8 when read.
            bytes += static_cast<char>(unit - escapeBase);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Any other lone surrogate cannot name a file; it takes the replacement character.
            AppendUtf8(bytes, 0xFFFD);
        } else {
            AppendUtf8(bytes, unit);
        }
    }
}

void AssignFileNameFromTerminatedWide(std::string* out, const char16_t* text) {
    AssignFileNameFromWide(out,
                           std::u16string_view(text, std::char_traits<char16_t>::length(text)));
}

std::string FileNameFromWide(std::u16string_view text) {
    std::string bytes;
    AssignFileNameFromWide(&bytes, text);
    return bytes;
}

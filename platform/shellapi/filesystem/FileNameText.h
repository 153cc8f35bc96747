#pragma once
// File names are bytes; wide text is UTF-16. Valid UTF-8 converts as such, and every byte that is
// not part of valid UTF-8 travels as a lone surrogate U+DC80..U+DCFF, so that any name the kernel
// accepts converts to wide text and back to the same bytes.

#include <string>
#include <string_view>

// The code point of the UTF-8 sequence at `at` (< bytes.size()), with its length in `length`; a
// byte that starts no valid sequence stands for itself as U+DC80..U+DCFF, length 1. Overlong
// forms, surrogates and values past U+10FFFF are not valid.
char32_t DecodeFileNameAt(std::string_view bytes, size_t at, size_t* length);
// Writes `code` (below 2^21) at `out` as UTF-8 and returns the end. A longer form always has a
// greater lead byte, so the bytes order as the values do and no form is another's prefix, which
// also makes it the name keys' form of counts.
char* PutUtf8(char* out, char32_t code);
// Appends `code` as one unit, or as a surrogate pair past the BMP.
void AppendUtf16(std::u16string* out, char32_t code);
// Whether every byte is part of valid UTF-8 (no byte would travel as a lone surrogate).
bool IsValidUtf8(std::string_view bytes);

std::u16string WideFromFileName(std::string_view bytes);
// The same, appended to `out`: joins paths with no intermediate string.
void AppendWideFromFileName(std::u16string* out, std::string_view bytes);
// The same into `out`, cut to `capacity` - 1 units and zero-terminated (capacity >= 1); returns
// the units written. ASCII names need no intermediate string.
size_t PutWideFromFileName(std::string_view bytes, char16_t* out, size_t capacity);
std::string FileNameFromWide(std::u16string_view text);
// The same, into `out` (replacing what it held): a buffer kept across calls allocates no more.
void AssignFileNameFromWide(std::string* out, std::u16string_view text);
// The same for zero-terminated text.
void AssignFileNameFromTerminatedWide(std::string* out, const char16_t* text);

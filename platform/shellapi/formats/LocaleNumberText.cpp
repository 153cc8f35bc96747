#include "platform/shellapi/formats/LocaleNumberText.h"

namespace {

// The probe numbers: their digits are never 0, so that no digit is taken for a padding zero.
constexpr char ProbeDigits[] = "12345678912345678912";

std::u16string WideOf(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<size_t>(text.size()));
}

unsigned DecimalDigits(std::uint64_t value, char* buffer) {
    unsigned length = 0;
    do {
        buffer[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (unsigned left = 0, right = length - 1; left < right; ++left, --right)
        std::swap(buffer[left], buffer[right]);
    return length;
}

} // namespace

LocaleNumberText::LocaleNumberText(const QLocale& locale) : locale(locale) {
    for (unsigned digit = 0; digit < 10; ++digit)
        digits[digit] = WideOf(locale.toString(static_cast<qulonglong>(digit)));
    singleUnitDigits = true;
    for (unsigned digit = 0; digit < 10; ++digit) {
        if (digits[digit].size() != 1) {
            singleUnitDigits = false;
            break;
        }
        digitUnits[digit] = digits[digit][0];
    }
    for (unsigned pair = 0; pair < 100; ++pair)
        digitPairs[pair] = {digitUnits[pair / 10], digitUnits[pair % 10]};
    for (unsigned length = 1; length <= MaximumDigits; ++length) {
        const std::string probe(ProbeDigits, length);
        const std::u16string text = WideOf(locale.toString(std::stoull(probe)));
        std::vector<Piece> pieces;
        unsigned position = 0;
        for (size_t at = 0; at < text.size();) {
            const std::u16string& next =
                position < length ? digits[static_cast<size_t>(probe[position] - '0')] : u"";
            if (!next.empty() && text.compare(at, next.size(), next) == 0) {
                pieces.push_back({static_cast<int>(position++), {}});
                at += next.size();
                continue;
            }
            if (pieces.empty() || pieces.back().digitPosition >= 0)
                pieces.push_back({-1, {}});
            pieces.back().text += text[at++];
        }
        layoutKnown[length] = position == length;
        if (layoutKnown[length] && singleUnitDigits) {
            FlatLayout& flat = flatByLength[length];
            for (const Piece& piece : pieces) {
                if (piece.digitPosition >= 0) {
                    flat.flatText += u'\0';
                    flat.digitAt.push_back(static_cast<signed char>(piece.digitPosition));
                    continue;
                }
                flat.flatText += piece.text;
                flat.digitAt.insert(flat.digitAt.end(), piece.text.size(), -1);
            }
            flatKnown[length] = true;
            plainLength[length] = flat.flatText.size() == length;
        }
        layoutByLength[length] = std::move(pieces);
    }
}

void LocaleNumberText::AppendGrouped(std::uint64_t value, std::u16string& text) const {
    char decimal[MaximumDigits];
    const unsigned length = DecimalDigits(value, decimal);
    if (!layoutKnown[length]) {
        text += WideOf(locale.toString(static_cast<qulonglong>(value)));
        return;
    }
    for (const Piece& piece : layoutByLength[length]) {
        if (piece.digitPosition < 0)
            text += piece.text;
        else
            text += digits[static_cast<size_t>(decimal[piece.digitPosition] - '0')];
    }
}

size_t LocaleNumberText::WriteGrouped(std::uint64_t value, char16_t* out, size_t room) const {
    // Sizes are mostly a few digits, which locales write without separators.
    if (value < 100 && plainLength[value < 10 ? 1 : 2]) {
        if (value < 10) {
            if (room < 1)
                return std::u16string::npos;
            out[0] = digitUnits[value];
            return 1;
        }
        if (room < 2)
            return std::u16string::npos;
        std::memcpy(out, &digitPairs[value], sizeof digitPairs[value]);
        return 2;
    }
    char decimal[MaximumDigits];
    const unsigned length = DecimalDigits(value, decimal);
    if (!flatKnown[length])
        return std::u16string::npos;
    const FlatLayout& flat = flatByLength[length];
    const size_t units = flat.flatText.size();
    if (units > room)
        return std::u16string::npos;
    const char16_t* text = flat.flatText.data();
    const signed char* digitAt = flat.digitAt.data();
    for (size_t at = 0; at < units; ++at) {
        const int digit = digitAt[at];
        out[at] = digit < 0 ? text[at] : digitUnits[static_cast<size_t>(decimal[digit] - '0')];
    }
    return units;
}

char16_t* LocaleNumberText::PutPaddedLong(std::uint64_t value, unsigned width,
                                          char16_t* out) const {
    char decimal[MaximumDigits];
    const unsigned length = DecimalDigits(value, decimal);
    for (unsigned pad = length; pad < width; ++pad)
        *out++ = digitUnits[0];
    for (unsigned at = 0; at < length; ++at)
        *out++ = digitUnits[static_cast<size_t>(decimal[at] - '0')];
    return out;
}

void LocaleNumberText::AppendPadded(std::uint64_t value, unsigned width,
                                    std::u16string& text) const {
    if (singleUnitDigits && width <= MaximumDigits) {
        char16_t units[MaximumDigits];
        const char16_t* end = PutPadded(value, width, units);
        text.append(units, static_cast<size_t>(end - units));
        return;
    }
    char decimal[MaximumDigits];
    const unsigned length = DecimalDigits(value, decimal);
    for (unsigned pad = length; pad < width; ++pad)
        text += digits[0];
    for (unsigned at = 0; at < length; ++at)
        text += digits[static_cast<size_t>(decimal[at] - '0')];
}

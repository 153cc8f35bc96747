/*
 * Turns a template's font settings into a Qt font, measures that font for the base units, and
 * supplies the rounding division for scaling by them. The functions keep no state. Measure the
 * same font the dialog will use, or the scaled positions will not fit its text.
 */
#include "platform/win/DialogUnits.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

bool IsShellDialogFont(const QString& name) {
    return name.isEmpty() || name.compare(u"MS Shell Dlg", Qt::CaseInsensitive) == 0 ||
           name.compare(u"MS Shell Dlg 2", Qt::CaseInsensitive) == 0;
}

} // namespace

QFont DialogFontOf(const DialogTemplate& dialogTemplate) {
    const QString name =
        dialogTemplate.fontName ? QString::fromUtf16(dialogTemplate.fontName) : QString();
    QFont font = IsShellDialogFont(name) ? QApplication::font() : QFont(name);
    // A size or weight of 0 leaves the font's own value in place.
    if (dialogTemplate.pointSize > 0)
        font.setPointSize(dialogTemplate.pointSize);
    if (dialogTemplate.fontWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(
            std::clamp<int>(dialogTemplate.fontWeight, QFont::Thin, QFont::Black)));
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average is taken over the 52 letters, and adding 26, half of 52, rounds it to the
    // nearest pixel: a width of 340 gives 366 / 52 = 7.
    const int lettersWidth = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return DialogBaseUnits{(lettersWidth + 26) / 52, metrics.height()};
}

int MulDivRounded(int value, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    // The product is formed in 64 bits so two large ints cannot overflow it. Rounding works on
    // magnitudes and the sign is put back last: -7 * 1 / 2 gives (7 + 1) / 2 = 4, so -4.
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = std::abs(static_cast<std::int64_t>(denominator)) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude =
        (std::abs(product) + half) / std::abs(static_cast<std::int64_t>(denominator));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

#pragma once
// Internal to platform/win: the dialog font and its base units, from which dialog units become
// pixels (x * baseX / 4, y * baseY / 8).

#include <QFont>

#include "platform/win/DialogApi.h"

struct DialogBaseUnits {
    int x = 0; // average character width
    int y = 0; // character height
};

// "MS Shell Dlg" (and no font at all) stand for the desktop's default interface font, at the
// template's point size.
QFont DialogFontOf(const DialogTemplate& dialogTemplate);
DialogBaseUnits BaseUnitsOf(const QFont& font);
// value * numerator / denominator, rounded half away from zero.
int MulDivRounded(int value, int numerator, int denominator);

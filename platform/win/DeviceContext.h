#pragma once
// Internal to platform/win: the painter behind a device context handle.

#include "platform/win/BaseTypes.h"

class QPainter;

// The painter of a live device context, or null when it paints nowhere (outside a paint event).
QPainter* PainterOfDc(HDC dc);

#pragma once
// Window handles and the window table's slots. A handle names a slot of the window table and the
// slot's generation, so that finding a window is an index and one comparison. A slot's generation
// grows each time its window goes, so a dead handle never names a new window; a slot whose
// generation has run out is retired. The low bits stay clear and the generation sits above the
// index: every handle is far above the small values that stand for resource ids and special
// window positions. Window.cpp keeps the slots; the lookups that every message makes are inline.

#include <cstddef>

#include "platform/win/BaseTypes.h"

struct WindowObject;

struct WindowSlot {
    WindowObject* object; // null while the slot is free
    // The handle of the slot's window (its index and generation), or, while the slot is free,
    // the handle its next window gets; zero in a retired slot. A lookup compares it whole.
    ULONG_PTR handle;
    // The window's first extra pointer, where the controls keep their state; null while the
    // slot is free or when the window's class has fewer extra bytes.
    const unsigned char* firstExtra;
};

struct WindowSlotView {
    const WindowSlot* entries;
    size_t count;
};

namespace window_handles {
inline constexpr int indexShift = 4;
inline constexpr ULONG_PTR indexMask = (ULONG_PTR{1} << 28) - 1;
inline constexpr int generationShift = 32;

inline size_t IndexOf(HWND window) {
    return (reinterpret_cast<ULONG_PTR>(window) >> indexShift) & indexMask;
}
inline ULONG_PTR Encode(size_t index, ULONG_PTR generation) {
    return (generation << generationShift) | (static_cast<ULONG_PTR>(index) << indexShift);
}
inline ULONG_PTR GenerationOf(ULONG_PTR handle) {
    return handle >> generationShift;
}
} // namespace window_handles

// The window table's slots as they are now (Window.cpp keeps it up to date).
extern WindowSlotView windowSlots;

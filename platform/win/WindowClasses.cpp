/*
 * Keeps one table of window classes for the whole program, keyed by name with A to Z folded, and
 * answers registration, removal and queries from it. Both public registration calls go through
 * Register and differ only in the widget factory they store. Queries and removal go through
 * Lookup, which takes a name or an atom. Records are shared, so whoever holds one can go on using
 * it after the class has left the table.
 */
#include <algorithm>
#include <map>

#include "platform/win/WindowObject.h"

namespace {

// Class names compare without regard to ASCII case only, as window class names do.
std::u16string FoldedName(const std::u16string& name) {
    std::u16string folded = name;
    for (char16_t& unit : folded)
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<char16_t>(unit - u'A' + u'a');
    return folded;
}

struct ClassRegistry {
    std::map<std::u16string, std::shared_ptr<WindowClassRecord>> byName;
    ATOM nextAtom = 0xC000;
};

ClassRegistry& Registry() {
    static ClassRegistry registry;
    return registry;
}

std::shared_ptr<WindowClassRecord> Lookup(LPCWSTR classNameOrAtom) {
    if (!classNameOrAtom)
        return nullptr;
    ClassRegistry& registry = Registry();
    // An atom travels in the pointer value itself, so this test must come before anything reads
    // the pointer as text. The map is keyed by name, hence the scan for an atom.
    if (IS_INTRESOURCE(classNameOrAtom)) {
        const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(classNameOrAtom));
        for (const auto& entry : registry.byName)
            if (entry.second->atom == atom)
                return entry.second;
        return nullptr;
    }
    auto found = registry.byName.find(FoldedName(WideString(classNameOrAtom)));
    return found == registry.byName.end() ? nullptr : found->second;
}

ATOM Register(const WNDCLASSW* windowClass, ControlWidgetFactory factory) {
    if (!windowClass || !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName) ||
        !windowClass->lpfnWndProc || windowClass->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ClassRegistry& registry = Registry();
    const std::u16string name = WideString(windowClass->lpszClassName);
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string key = FoldedName(name);
    if (registry.byName.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto record = std::make_shared<WindowClassRecord>();
    record->name = name;
    record->info = *windowClass;
    // The copied structure still points at the caller's name, which need not outlive the call. The
    // record's own string lives as long as the record does.
    record->info.lpszClassName = record->name.c_str();
    record->info.lpszMenuName = nullptr;
    record->factory = factory;
    // Refused registrations have returned by now and use up no atom: the first class gets 0xC000,
    // the second 0xC001.
    record->atom = registry.nextAtom++;
    registry.byName.emplace(key, record);
    return record->atom;
}

} // namespace

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    return Register(windowClass, nullptr);
}

ATOM RegisterControlClass(const WNDCLASSW* windowClass, ControlWidgetFactory factory) {
    return Register(windowClass, factory);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE /*instance*/) {
    std::shared_ptr<WindowClassRecord> record = Lookup(className);
    if (!record) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (record->liveWindows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // The key is rebuilt from the record because className may have been an atom.
    Registry().byName.erase(FoldedName(record->name));
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE /*instance*/, LPCWSTR className, WNDCLASSW* windowClass) {
    // The caller's copy borrows the record's name pointer, and its menu name is null because
    // registration clears it.
    std::shared_ptr<WindowClassRecord> record = FindWindowClass(className);
    if (!record || !windowClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass = record->info;
    return TRUE;
}

int GetClassNameW(HWND window, LPWSTR buffer, int bufferLength) {
    WindowObject* object = FindWindowObject(window);
    if (!object)
        return 0;
    return CopyWideText(object->windowClass->name, buffer, bufferLength);
}

std::shared_ptr<WindowClassRecord> FindWindowClass(LPCWSTR classNameOrAtom) {
    return Lookup(classNameOrAtom);
}

QString QStringOfWide(LPCWSTR text) {
    return text ? QString::fromUtf16(text) : QString();
}

/*
 * Sets up the standard control classes on first demand and holds the small helpers their window
 * procedures and widget factories share. Each class registers through one function that pairs a
 * window procedure with a factory for its Qt widget. The helpers carry text between messages and
 * QString and turn border styles into a frame.
 */
#include <QFrame>

#include <algorithm>
#include <climits>

#include "platform/comctl/CommonControls.h"
#include "platform/comctl/ControlAccessibility.h"
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/Header.h"
#include "platform/comctl/ListView.h"
#include "platform/comctl/TreeView.h"
#include "platform/win/WideText.h"
#include "platform/win/WindowWidgets.h"

void EnsureStandardControlClasses() {
    static bool registered = false;
    if (registered)
        return;
    // Set before the registrations, so a call that comes back here while they run returns at once.
    registered = true;
    InstallControlAccessibility();
    RegisterButtonClass();
    RegisterEditClass();
    RegisterStaticClass();
    RegisterTreeViewClass();
    RegisterListViewClass();
    RegisterHeaderClass();
}

void RegisterStandardClass(LPCWSTR name, WNDPROC procedure, UINT classStyle,
                           QWidget* (*factory)(HWND, const CREATESTRUCTW&, QWidget*)) {
    WNDCLASSW windowClass{};
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbWndExtra = static_cast<int>(sizeof(void*));
    windowClass.lpszClassName = name;
    RegisterControlClass(&windowClass, factory);
}

QString TextOfCreate(const CREATESTRUCTW& create) {
    // A name below 0x10000 is a resource number in a pointer's place; reading it as text would
    // fault.
    if (!create.lpszName || IS_INTRESOURCE(create.lpszName))
        return {};
    return QString::fromUtf16(create.lpszName);
}

QString TextOfMessage(LPARAM lParam) {
    auto text = reinterpret_cast<LPCWSTR>(lParam);
    return text ? QString::fromUtf16(text) : QString();
}

int CopyTextOut(const QString& text, WPARAM bufferLength, LPARAM buffer) {
    // The length is clamped before it narrows to int: 0x100000000 would otherwise turn into 0.
    return CopyWideText(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                            static_cast<size_t>(text.size())),
                        reinterpret_cast<LPWSTR>(buffer),
                        static_cast<int>(std::min<WPARAM>(bufferLength, INT_MAX)));
}

void ApplyBorder(QFrame* frame, DWORD style, DWORD exStyle) {
    if ((style & WS_BORDER) || (exStyle & WS_EX_CLIENTEDGE))
        frame->setFrameShape(QFrame::StyledPanel);
    else
        frame->setFrameShape(QFrame::NoFrame);
}

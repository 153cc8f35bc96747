// The static control: a QLabel showing the text, with "&" prefixes as in a dialog template.

#include <QLabel>

#include "platform/comctl/ControlClasses.h"
#include "platform/win/WindowWidgets.h"

namespace {

// "&&" shows one ampersand; a single "&" marks a mnemonic, which a label does not underline.
QString ShownText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == u'&' && at + 1 < text.size())
            ++at;
        else if (text[at] == u'&')
            continue;
        shown.append(text[at]);
    }
    return shown;
}

QWidget* MakeStatic(HWND /*window*/, const CREATESTRUCTW& create, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(ShownText(TextOfCreate(create)));
    ApplyBorder(label, static_cast<DWORD>(create.style), create.dwExStyle);
    return label;
}

LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_SETTEXT:
        if (auto* label = qobject_cast<QLabel*>(WidgetOfWindow(window)))
            label->setText(ShownText(TextOfMessage(lParam)));
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void RegisterStaticClass() {
    RegisterStandardClass(u"Static", StaticProc, 0, MakeStatic);
}

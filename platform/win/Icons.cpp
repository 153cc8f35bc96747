// Icons and cursors behind handles. Icons from LoadIconW and stock cursors are shared, as the
// system's are: DestroyIcon leaves them alone. Every other icon belongs to its caller.

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <map>
#include <optional>
#include <unordered_set>

#include "platform/win/DeviceContext.h"
#include "platform/win/QtHandles.h"
#include "platform/win/ResourceRegistry.h"
#include "platform/win/WindowObject.h"

// One type serves icons and cursors: a handle with a cursor shape is a cursor and its icon is left
// empty. The shared flag marks handles that DestroyIcon must not free.
struct HICON__ {
    QIcon icon;
    std::optional<Qt::CursorShape> cursor;
    bool shared = false;
};

namespace {

// Never destroyed: icons must not be freed after the application object.
std::unordered_set<HICON__*>& LiveIcons() {
    static auto* icons = new std::unordered_set<HICON__*>;
    return *icons;
}

// Handles must be made here, because one that is missing from the live set is rejected by the
// functions that check it.
HICON NewIcon(const QIcon& icon, bool shared, std::optional<Qt::CursorShape> cursor = {}) {
    auto* handle = new HICON__{icon, cursor, shared};
    LiveIcons().insert(handle);
    return handle;
}

// Looks up the address without reading through it, so a destroyed handle can be tested without
// touching freed memory.
bool IsLive(HICON icon) {
    return icon && LiveIcons().count(icon);
}

QIcon StockApplicationIcon() {
    QIcon fallback = QApplication::style()
                         ? QApplication::style()->standardIcon(QStyle::SP_DesktopIcon)
                         : QIcon();
    // The desktop theme's icon comes first; the style's icon is used when the theme has none.
    return QIcon::fromTheme(QStringLiteral("application-x-executable"), fallback);
}

std::optional<QPixmap> ResourcePixmap(LPCWSTR name) {
    if (!name || !IS_INTRESOURCE(name))
        return std::nullopt;
    const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    const char* const* rows = FindIconResource(id);
    if (!rows)
        return std::nullopt;
    // The rows are XPM text, which QPixmap parses in this constructor. Data it cannot parse gives
    // a null pixmap and counts as not found.
    QPixmap pixmap(rows);
    if (pixmap.isNull())
        return std::nullopt;
    return pixmap;
}

std::optional<Qt::CursorShape> StockCursorShape(LPCWSTR name) {
    if (!name || !IS_INTRESOURCE(name))
        return std::nullopt;
    switch (static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name))) {
    case IDC_ARROW_ID:
        return Qt::ArrowCursor;
    case IDC_WAIT_ID:
        return Qt::WaitCursor;
    case IDC_IBEAM_ID:
        return Qt::IBeamCursor;
    default:
        return std::nullopt;
    }
}

// Counts nested wait cursor requests. While it is above 0, SetCursor records its cursor but does
// not apply it.
int waitCursorDepth = 0;
HCURSOR currentCursor = nullptr;

} // namespace

// The caller owns the new handle and releases it with DestroyIcon.
HICON HandleOfIcon(const QIcon& icon) {
    return NewIcon(icon, false);
}

// Cursor handles give null as well. The pointer refers into the handle and is valid only until
// DestroyIcon frees it.
const QIcon* IconOfHandle(HICON icon) {
    return IsLive(icon) && !icon->cursor ? &icon->icon : nullptr;
}

HICON LoadIconW(HINSTANCE /*instance*/, LPCWSTR name) {
    // Loading the same id again returns the same handle. Failures are not stored, so an icon
    // registered later can still be found.
    static std::map<ULONG_PTR, HICON> shared;
    if (!name || !IS_INTRESOURCE(name))
        return nullptr;
    const auto key = reinterpret_cast<ULONG_PTR>(name);
    auto found = shared.find(key);
    if (found != shared.end())
        return found->second;
    QIcon icon;
    // A registered resource takes precedence over the stock application icon, even under the same
    // id.
    if (std::optional<QPixmap> pixmap = ResourcePixmap(name))
        icon = QIcon(*pixmap);
    else if (key == IDI_APPLICATION_ID)
        icon = StockApplicationIcon();
    if (icon.isNull()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    HICON handle = NewIcon(icon, true);
    shared.emplace(key, handle);
    return handle;
}

HICON LoadIconImageW(HINSTANCE /*instance*/, LPCWSTR name, int width, int height) {
    // A width or height of 0 or less means the standard icon size, 32.
    width = width > 0 ? width : GetSystemMetrics(SM_CXICON);
    height = height > 0 ? height : GetSystemMetrics(SM_CYICON);
    QPixmap pixmap;
    if (std::optional<QPixmap> resource = ResourcePixmap(name))
        pixmap = *resource;
    else if (IS_INTRESOURCE(name) && reinterpret_cast<ULONG_PTR>(name) == IDI_APPLICATION_ID)
        pixmap = StockApplicationIcon().pixmap(QSize(width, height));
    if (pixmap.isNull()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The result has exactly the requested size, even if that distorts it: a 48 by 32 image asked
    // for at 16 by 16 becomes square. It also covers a theme icon that comes back smaller than
    // asked.
    if (pixmap.size() != QSize(width, height))
        pixmap = pixmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Not shared and not cached: each call makes a new handle that the caller must destroy.
    return NewIcon(QIcon(pixmap), false);
}

BOOL DestroyIcon(HICON icon) {
    if (!IsLive(icon))
        return FALSE;
    // A shared handle reports success but stays alive, because the load caches keep handing it
    // out.
    if (!icon->shared) {
        LiveIcons().erase(icon);
        delete icon;
    }
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    QPainter* painter = PainterOfDc(dc);
    const QIcon* qicon = IconOfHandle(icon);
    if (!painter || !qicon)
        return FALSE;
    // Drawn at the standard icon size, whatever size the icon was loaded at.
    const QSize size(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    painter->drawPixmap(x, y, qicon->pixmap(size));
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE /*instance*/, LPCWSTR name) {
    // Keyed by Qt shape, so each stock cursor is created once and then reused.
    static std::map<int, HCURSOR> stock;
    std::optional<Qt::CursorShape> shape = StockCursorShape(name);
    if (!shape) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto found = stock.find(*shape);
    if (found != stock.end())
        return found->second;
    HCURSOR cursor = NewIcon(QIcon(), true, shape);
    stock.emplace(*shape, cursor);
    return cursor;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = currentCursor;
    // Null, a dead handle and a plain icon all leave no current cursor.
    currentCursor = IsLive(cursor) && cursor->cursor ? cursor : nullptr;
    // The wait cursor overrides every window while it is on; otherwise the active window shows it.
    if (currentCursor && waitCursorDepth == 0)
        if (QWidget* active = QApplication::activeWindow())
            active->setCursor(*currentCursor->cursor);
    return previous;
}

void BeginWaitCursorOverride() {
    // Each call pushes one entry on Qt's override stack, so it needs its own
    // EndWaitCursorOverride; after two begins, one end still leaves the wait cursor on.
    ++waitCursorDepth;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void EndWaitCursorOverride() {
    // An unmatched end is ignored. Otherwise the count would go negative and Qt could drop an
    // override that was set elsewhere.
    if (waitCursorDepth == 0)
        return;
    --waitCursorDepth;
    QGuiApplication::restoreOverrideCursor();
}

int WaitCursorDepth() {
    return waitCursorDepth;
}

/*
 * Carries item paths through Qt drag and drop, as source and as target. DoDragItemPaths packs the
 * paths into an ItemDragData and runs the drag; AcceptItemDrops puts an ItemDropFilter on a
 * window's widget. On entry the filter reads the data into a DroppedItems and asks the window's
 * parent by WM_NOTIFY whether it wants them. That answer holds for the moves that follow, and the
 * drop sends a second notification with the same items.
 */
#include "platform/shellapi/commands/ItemDragDrop.h"

#include <QAbstractScrollArea>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shellapi/commands/ItemClipboard.h"
#include "platform/shellapi/commands/ItemDragTestHooks.h"
#include "platform/shellapi/filesystem/FileNameText.h"
#include "platform/shellapi/filesystem/FileSystemAccess.h"
#include "platform/win/WindowApi.h"
#include "platform/win/WindowWidgets.h"

namespace {

const QString uriListFormat = QStringLiteral("text/uri-list");
const QString textFormat = QStringLiteral("text/plain");

ItemDragHook& DragHook() {
    static ItemDragHook hook;
    return hook;
}

// Paths in one buffer, each ended by a null; a start of `none` marks an item without one.
struct PathList {
    // The largest size_t, which cannot be a real offset into `text`.
    static constexpr size_t none = static_cast<size_t>(-1);
    std::u16string text;
    // Offsets rather than pointers, because `text` may move as it grows and the list is copied
    // between objects. Adding "/a" and "/bc" gives the starts 0 and 3.
    std::vector<size_t> starts;

    void Add(std::u16string_view path) {
        starts.push_back(text.size());
        text += path;
        text += u'\0';
    }
};

// A drag's data: its items' paths, written as Copy Location writes them only when a target asks
// (a drop onto this process's own windows takes the paths as they are).
class ItemDragData : public QMimeData {
public:
    ItemDragData(HWND source, PathList paths) : source(source), paths(std::move(paths)) {}

    HWND Source() const { return source; }
    const PathList& Paths() const { return paths; }

    QStringList formats() const override { return {uriListFormat, textFormat}; }

protected:
    QVariant retrieveData(const QString& format, QMetaType /*type*/) const override {
        if (format == uriListFormat)
            return LocationsUriList(Bytes());
        if (format == textFormat)
            return LocationsText(Bytes());
        return {};
    }

private:
    // Each start is a real offset here: DoDragItemPaths refuses null paths, so `none` does not
    // occur in a drag's own list.
    std::vector<std::string> Bytes() const {
        std::vector<std::string> bytes(paths.starts.size());
        for (size_t index = 0; index < bytes.size(); ++index)
            AssignFileNameFromTerminatedWide(&bytes[index],
                                             paths.text.c_str() + paths.starts[index]);
        return bytes;
    }

    HWND source;
    PathList paths;
};

bool IsThisHost(std::string_view host) {
    if (host.empty() || host == "localhost")
        return true;
    char name[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte ends the name even if
    // gethostname cuts it short without a terminator.
    return gethostname(name, sizeof name - 1) == 0 && host == name;
}

// The path of a file URI of this computer (RFC 8089: "file:///p", "file://localhost/p",
// "file:/p"), its bytes exactly as encoded.
std::optional<std::string> PathOfFileUri(std::string_view uri) {
    constexpr std::string_view scheme = "file:";
    if (uri.size() < scheme.size())
        return std::nullopt;
    for (size_t at = 0; at < scheme.size(); ++at)
        if ((uri[at] | 0x20) != scheme[at]) // the scheme in any case; ':' | 0x20 is ':'
            return std::nullopt;
    std::string_view rest = uri.substr(scheme.size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos || !IsThisHost(rest.substr(0, slash)))
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/'))
        return std::nullopt;
    // A query or fragment is no part of a file's path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    // Decoding comes last, so that an encoded "%3F" or "%23" in a name is not taken for the start
    // of a query or fragment.
    return PercentDecode(rest);
}

// The dropped items' paths, null for the items that are no local files, and the window of
// this process's that the drag came from.
class DroppedItems {
public:
    explicit DroppedItems(const QMimeData& data) {
        // A drag from this process is recognised by its type and its paths are copied directly,
        // with no trip through URIs. Other data is read from its URI list and has no source
        // window.
        if (const auto* own = dynamic_cast<const ItemDragData*>(&data)) {
            paths = own->Paths();
            source = IsWindow(own->Source()) ? own->Source() : nullptr;
        } else {
            ReadUriList(data.data(uriListFormat));
        }
        // The pointers are taken only once the list is complete, since adding to `paths.text`
        // could move the buffer they point into.
        pointers.reserve(paths.starts.size());
        for (size_t start : paths.starts)
            pointers.push_back(start == PathList::none ? nullptr : paths.text.c_str() + start);
    }
    // A copy's pointers would still refer to the text of the original, so copying is ruled out.
    DroppedItems(const DroppedItems&) = delete;
    DroppedItems& operator=(const DroppedItems&) = delete;

    HWND Source() const { return source; }
    UINT Count() const { return static_cast<UINT>(pointers.size()); }
    const LPCWSTR* Pointers() const { return pointers.data(); }

private:
    void ReadUriList(const QByteArray& list) {
        std::string_view rest(list.constData(), static_cast<size_t>(list.size()));
        std::u16string path;
        while (!rest.empty()) {
            // On a last line without a newline, find returns npos and min turns it into the length
            // of what is left.
            const size_t end = std::min(rest.find('\n'), rest.size());
            const std::string_view line = rest.substr(0, end);
            rest.remove_prefix(std::min(end + 1, rest.size()));
            // For a line of only blanks, find_last_not_of returns npos, and adding 1 wraps to 0,
            // which gives an empty line. The carriage return of a CR LF ending is trimmed here
            // too.
            const std::string_view trimmed = line.substr(0, line.find_last_not_of("\r ") + 1);
            if (trimmed.empty() || trimmed.front() == '#')
                continue;
            if (const std::optional<std::string> bytes = PathOfFileUri(trimmed)) {
                path.clear();
                AppendWideFromFileName(&path, *bytes);
                paths.Add(path);
            } else {
                // An item that is no local file keeps its place as a null pointer, so the count
                // and order still match the dragged list.
                paths.starts.push_back(PathList::none);
            }
        }
    }

    PathList paths;
    HWND source = nullptr;
    std::vector<LPCWSTR> pointers;
};

// A scroll area receives its drag events on its viewport, so the filter and the accept flag belong
// there.
QWidget* DropWidgetOf(QWidget* widget) {
    if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(widget))
        return scrolled->viewport();
    return widget;
}

// Offers the drags over one window's widget to the window's parent.
class ItemDropFilter : public QObject {
public:
    // Being a child of the target widget, the filter is deleted along with it.
    ItemDropFilter(HWND window, QWidget* target) : QObject(target), window(window) {}

    HWND Window() const { return window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* enter = static_cast<QDragEnterEvent*>(event);
            items.reset();
            if (enter->mimeData() && enter->mimeData()->hasFormat(uriListFormat))
                items = std::make_unique<DroppedItems>(*enter->mimeData());
            Answer(*enter, items && Notify(NM_ITEMDRAGENTER, watched, *enter) != 0);
            // A refused drag gives up its items at once, so later moves and a drop are refused
            // without asking the parent again.
            if (!enter->isAccepted())
                items.reset();
            return true;
        }
        case QEvent::DragMove:
            // Moves repeat the answer given on entry; the parent is not notified of them.
            Answer(*static_cast<QDropEvent*>(event), items != nullptr);
            return true;
        case QEvent::DragLeave:
            items.reset();
            return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            Answer(*drop, items && Notify(NM_ITEMDROP, watched, *drop) != 0);
            items.reset();
            return true;
        }
        default:
            return false;
        }
    }

private:
    static void Answer(QDropEvent& event, bool accept) {
        if (accept) {
            // The action is set to copy whatever the source proposed, so that the source is not
            // told its items were moved.
            event.setDropAction(Qt::CopyAction);
            event.accept();
        } else {
            event.ignore();
        }
    }

    // Needs `items` to be set, which both callers check first. A result of 0, also given when
    // there is no parent or widget, means refusal.
    LRESULT Notify(UINT code, QObject* watched, const QDropEvent& event) {
        HWND parent = GetParent(window);
        QWidget* windowWidget = WidgetOfWindow(window);
        if (!parent || !windowWidget)
            return 0;
        // The event's position is relative to the watched widget, which may be a viewport inside
        // the window, so it is mapped to the window's own widget.
        const QPoint client =
            static_cast<QWidget*>(watched)->mapTo(windowWidget, event.position().toPoint());
        NMITEMDROP record{};
        record.hdr.hwndFrom = window;
        record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
        record.hdr.code = code;
        record.hwndSource = items->Source();
        record.pt = {client.x(), client.y()};
        record.cItems = items->Count();
        // The strings stay owned by `items`, which is released when the drag leaves or drops; a
        // parent that needs them longer must copy them.
        record.ppszPaths = items->Pointers();
        ScopedQtDispatch dispatch;
        return SendMessageW(parent, WM_NOTIFY, record.hdr.idFrom,
                            reinterpret_cast<LPARAM>(&record));
    }

    HWND window;
    // The items of the drag over the window that its parent accepted, read as it entered.
    std::unique_ptr<DroppedItems> items;
};

} // namespace

// Returns the previous hook, so that a caller can put it back afterwards.
ItemDragHook SetItemDragHook(ItemDragHook hook) {
    return std::exchange(DragHook(), std::move(hook));
}

// A single null path cancels the whole call before any drag starts. An installed hook takes the
// place of the Qt drag, and its result is returned as it is.
DWORD DoDragItemPaths(HWND source, UINT count, const LPCWSTR* paths) {
    QWidget* widget = WidgetOfWindow(source);
    if (!widget || !paths || count == 0)
        return DROPEFFECT_NONE;
    PathList list;
    for (UINT index = 0; index < count; ++index) {
        if (!paths[index])
            return DROPEFFECT_NONE;
        list.Add(paths[index]);
    }
    auto data = std::make_unique<ItemDragData>(source, std::move(list));
    if (DragHook())
        return DragHook()(source, *data);
    // The QPointer becomes null if Qt deletes the drag while exec runs, and the delete below then
    // does nothing.
    QPointer<QDrag> drag = new QDrag(widget);
    drag->setMimeData(data.release());
    const Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    // Qt may have queued its deletion; deleting it now takes it off the queue.
    delete drag.data();
    return action == Qt::CopyAction ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

BOOL AcceptItemDrops(HWND window, BOOL accept) {
    QWidget* widget = WidgetOfWindow(window);
    if (!widget)
        return FALSE;
    QWidget* target = DropWidgetOf(widget);
    // An earlier filter for this window is removed first, so that accepting twice does not leave
    // two filters on the widget. Filters of other windows on the same widget are left in place.
    for (auto* filter : target->findChildren<ItemDropFilter*>(Qt::FindDirectChildrenOnly))
        if (filter->Window() == window)
            delete filter;
    if (accept)
        target->installEventFilter(new ItemDropFilter(window, target));
    target->setAcceptDrops(accept != FALSE);
    return TRUE;
}

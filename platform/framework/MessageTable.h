#pragma once
// Message tables. Each command target class that handles messages overrides GetMessageTable and
// returns one static table that names its base class's table and lists typed entries:
//
//     const MessageTable* CMyDialog::GetMessageTable() const {
//         static const MessageTable table = MessageTable::Of<CMyDialog>(
//             CDialog::GetMessageTable(),
//             OnMessage(WM_PAINT, &CMyDialog::OnPaint),
//             OnCommand(1005, &CMyDialog::OnRemove),
//             OnCommandRange(1000, 1001, &CMyDialog::OnChoice),
//             OnNotify(TVN_SELCHANGEDW, 1007, &CMyDialog::OnSelectionChanged));
//         return &table;
//     }
//
// The handler's type picks its signature, and Of<Owner> refuses (at compile time) a handler of a
// class that is neither Owner nor one of its bases. Dispatch looks at the class's own table
// first, then at its bases' tables in order; the first matching entry wins.
//
// Handler signatures:
//   OnMessage           LRESULT (T::*)(WPARAM, LPARAM) or void (T::*)()
//   OnCommand           void (T::*)()                  command id, code 0 (click/menu) or 1
//   OnCommandCode       void (T::*)()                  command id and one notification code
//   OnCommandRange      void (T::*)(UINT id)           ids first..last, the id is passed
//   OnNotify            void (T::*)(NMHDR*, LRESULT*)  handled
//                       BOOL (T::*)(NMHDR*, LRESULT*)  FALSE: not handled, dispatch goes on
//   OnReflectedNotify   as OnNotify, for a control's own notifications sent to its parent:
//                       handled ones never reach the parent; BOOL FALSE lets the parent see it
//   OnReflectedCommand  void (T::*)()                  a control's own WM_COMMAND code

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/win/BaseTypes.h"
#include "platform/win/MessageCodes.h"

class CCommandTarget;

enum class MessageEntryKind {
    message,
    command,
    commandCode,
    commandRange,
    notify,
    reflectedNotify,
    reflectedCommand,
};

// A member function pointer of any handler class, kept as its bytes; the invoker of the entry
// knows the real type and copies it back.
struct MessageHandlerBytes {
    alignas(void (CCommandTarget::*)()) unsigned char bytes[2 * sizeof(void*)];
};

struct MessageEntry {
    using ErasedHandler = MessageHandlerBytes;
    // Runs the handler; false when it declined the message (a BOOL handler that gave FALSE).
    using Invoker = bool (*)(CCommandTarget& target, const ErasedHandler& handler, UINT message,
                             WPARAM wParam, LPARAM lParam, LRESULT& result);

    MessageEntryKind kind;
    UINT message; // the window message; for notifications and commands their code
    UINT firstId; // commands and notifications: the control or command ids
    UINT lastId;
    ErasedHandler handler;
    Invoker invoke;

    // Whether the entry is for this message as its target's own (not reflected) message.
    bool Matches(UINT windowMessage, WPARAM wParam, LPARAM lParam) const;
};

// The roads of WM_NOTIFY and WM_COMMAND, whose entries are found by the notification's or the
// command's code.
enum class CodedRoad : std::uint8_t {
    ownNotify = 1,
    ownCommand,
    reflectedNotify,
    reflectedCommand,
};

// An entry whose handler belongs to class T; MessageTable::Of checks T against the table's class.
template <typename T>
struct TypedMessageEntry {
    MessageEntry entry;
};

class MessageTable {
public:
    // Each handler must be a member of Owner or of one of its bases.
    template <typename Owner, typename... Handlers>
    requires(std::is_base_of_v<CCommandTarget, Owner> &&
             (std::is_base_of_v<Handlers, Owner> && ...)) static MessageTable
        Of(const MessageTable* base, TypedMessageEntry<Handlers>... entries) {
        return MessageTable(base, {entries.entry...});
    }

    const MessageTable* BaseTable() const { return base; }
    const std::vector<MessageEntry>& Entries() const { return entries; }
    // This table's entries for the target's own messages followed by its bases' ones, in the
    // order dispatch tries them.
    const std::vector<MessageEntry>& ChainOwnEntries() const { return chainOwnEntries; }
    // The `message` entries of ChainOwnEntries for a window message, in the same order: a lookup
    // made with the table, as most messages a window gets have no entry.
    std::span<const MessageEntry> EntriesOfMessage(UINT windowMessage) const {
        return EntriesWithKey(messageEntries, messageNumbers, windowMessage);
    }
    // The entries that may take a notification or command of this code on one road, in the order
    // dispatch tries them: the reflected ones exactly, the own ones still to be matched against
    // the sender's id. The own roads leave out `message` entries for WM_NOTIFY or WM_COMMAND
    // themselves (EntriesOfMessage has those).
    std::span<const MessageEntry> EntriesOfCode(CodedRoad road, UINT code) const {
        return EntriesWithKey(codedEntries, codedKeys, CodedKey(road, code));
    }

private:
    MessageTable(const MessageTable* base, std::vector<MessageEntry> entries)
        : base(base), entries(std::move(entries)) {
        for (const MessageEntry& entry : this->entries)
            (IsReflected(entry) ? chainReflectedEntries : chainOwnEntries).push_back(entry);
        // The base table is complete: it is built before the tables that name it.
        if (base) {
            chainOwnEntries.insert(chainOwnEntries.end(), base->chainOwnEntries.begin(),
                                   base->chainOwnEntries.end());
            chainReflectedEntries.insert(chainReflectedEntries.end(),
                                         base->chainReflectedEntries.begin(),
                                         base->chainReflectedEntries.end());
        }
        for (const MessageEntry& entry : chainOwnEntries)
            if (entry.kind == MessageEntryKind::message)
                messageEntries.push_back(entry);
        std::stable_sort(
            messageEntries.begin(), messageEntries.end(),
            [](const MessageEntry& a, const MessageEntry& b) { return a.message < b.message; });
        for (const MessageEntry& entry : messageEntries)
            messageNumbers.push_back(entry.message);

        std::vector<std::pair<std::uint64_t, const MessageEntry*>> coded;
        const auto add = [&](CodedRoad road, UINT code, const MessageEntry& entry) {
            coded.emplace_back(CodedKey(road, code), &entry);
        };
        for (const MessageEntry& entry : chainOwnEntries) {
            if (entry.kind == MessageEntryKind::notify) {
                add(CodedRoad::ownNotify, entry.message, entry);
            } else if (entry.kind == MessageEntryKind::commandCode) {
                add(CodedRoad::ownCommand, entry.message, entry);
            } else if (entry.kind != MessageEntryKind::message) {
                // Clicks, menus (code 0) and accelerators (code 1).
                add(CodedRoad::ownCommand, 0, entry);
                add(CodedRoad::ownCommand, 1, entry);
            }
        }
        for (const MessageEntry& entry : chainReflectedEntries)
            add(entry.kind == MessageEntryKind::reflectedNotify ? CodedRoad::reflectedNotify
                                                                : CodedRoad::reflectedCommand,
                entry.message, entry);
        std::stable_sort(coded.begin(), coded.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [key, entry] : coded) {
            codedKeys.push_back(key);
            codedEntries.push_back(*entry);
        }
    }

    static std::uint64_t CodedKey(CodedRoad road, UINT code) {
        return static_cast<std::uint64_t>(road) << 32 | code;
    }

    template <typename Key>
    static std::span<const MessageEntry> EntriesWithKey(const std::vector<MessageEntry>& entries,
                                                        const std::vector<Key>& keys, Key key) {
        if (keys.empty() || key > keys.back())
            return {};
        const auto first = std::lower_bound(keys.begin(), keys.end(), key);
        const auto last = std::upper_bound(first, keys.end(), key);
        return std::span<const MessageEntry>(entries).subspan(
            static_cast<size_t>(first - keys.begin()), static_cast<size_t>(last - first));
    }

    static bool IsReflected(const MessageEntry& entry) {
        return entry.kind == MessageEntryKind::reflectedNotify ||
               entry.kind == MessageEntryKind::reflectedCommand;
    }

    const MessageTable* base;
    std::vector<MessageEntry> entries;
    std::vector<MessageEntry> chainOwnEntries;
    std::vector<MessageEntry> chainReflectedEntries;
    // The `message` entries of chainOwnEntries by window message, stably sorted, and their
    // numbers alone, for the search.
    std::vector<MessageEntry> messageEntries;
    std::vector<UINT> messageNumbers;
    // The entries of the coded roads by road and code, stably sorted, and their keys.
    std::vector<MessageEntry> codedEntries;
    std::vector<std::uint64_t> codedKeys;
};

namespace message_table_detail {

template <typename T, typename Handler>
MessageEntry::ErasedHandler Erase(Handler handler) {
    static_assert(std::is_base_of_v<CCommandTarget, T>,
                  "message handlers are members of command target classes");
    static_assert(sizeof(Handler) <= sizeof(MessageHandlerBytes::bytes) &&
                  std::is_trivially_copyable_v<Handler>);
    MessageEntry::ErasedHandler erased{};
    std::memcpy(erased.bytes, &handler, sizeof(Handler));
    return erased;
}

template <typename T, typename Handler>
Handler Restore(const MessageEntry::ErasedHandler& erased) {
    Handler handler;
    std::memcpy(&handler, erased.bytes, sizeof(Handler));
    return handler;
}

template <typename T>
bool InvokeMessage(CCommandTarget& target, const MessageEntry::ErasedHandler& handler, UINT,
                   WPARAM wParam, LPARAM lParam, LRESULT& result) {
    auto real = Restore<T, LRESULT (T::*)(WPARAM, LPARAM)>(handler);
    result = (static_cast<T&>(target).*real)(wParam, lParam);
    return true;
}

template <typename T>
bool InvokePlain(CCommandTarget& target, const MessageEntry::ErasedHandler& handler, UINT, WPARAM,
                 LPARAM, LRESULT& result) {
    auto real = Restore<T, void (T::*)()>(handler);
    result = 0;
    (static_cast<T&>(target).*real)();
    return true;
}

template <typename T>
bool InvokeWithId(CCommandTarget& target, const MessageEntry::ErasedHandler& handler, UINT,
                  WPARAM wParam, LPARAM, LRESULT& result) {
    auto real = Restore<T, void (T::*)(UINT)>(handler);
    result = 0;
    (static_cast<T&>(target).*real)(LOWORD(wParam));
    return true;
}

template <typename T>
bool InvokeNotify(CCommandTarget& target, const MessageEntry::ErasedHandler& handler, UINT, WPARAM,
                  LPARAM lParam, LRESULT& result) {
    auto real = Restore<T, void (T::*)(NMHDR*, LRESULT*)>(handler);
    result = 0;
    (static_cast<T&>(target).*real)(reinterpret_cast<NMHDR*>(lParam), &result);
    return true;
}

template <typename T>
bool InvokeNotifyOrDecline(CCommandTarget& target, const MessageEntry::ErasedHandler& handler, UINT,
                           WPARAM, LPARAM lParam, LRESULT& result) {
    auto real = Restore<T, BOOL (T::*)(NMHDR*, LRESULT*)>(handler);
    LRESULT handlerResult = 0;
    const BOOL handled =
        (static_cast<T&>(target).*real)(reinterpret_cast<NMHDR*>(lParam), &handlerResult);
    if (handled)
        result = handlerResult;
    return handled != FALSE;
}

template <typename T>
TypedMessageEntry<T> Make(MessageEntryKind kind, UINT message, UINT firstId, UINT lastId,
                          const MessageEntry::ErasedHandler& handler,
                          MessageEntry::Invoker invoke) {
    return {MessageEntry{kind, message, firstId, lastId, handler, invoke}};
}

} // namespace message_table_detail

template <typename T>
TypedMessageEntry<T> OnMessage(UINT message, LRESULT (T::*handler)(WPARAM, LPARAM)) {
    using namespace message_table_detail;
    return Make<T>(MessageEntryKind::message, message, 0, 0, Erase<T>(handler), InvokeMessage<T>);
}

template <typename T>
TypedMessageEntry<T> OnMessage(UINT message, void (T::*handler)()) {
    using namespace message_table_detail;
    return Make<T>(MessageEntryKind::message, message, 0, 0, Erase<T>(handler), InvokePlain<T>);
}

template <typename T>
TypedMessageEntry<T> OnCommand(UINT id, void (T::*handler)()) {
    using namespace message_table_detail;
    return Make<T>(MessageEntryKind::command, 0, id, id, Erase<T>(handler), InvokePlain<T>);
}

template <typename T>
TypedMessageEntry<T> OnCommandCode(UINT id, UINT code, void (T::*handler)()) {
    using namespace message_table_detail;
    return Make<T>(MessageEntryKind::commandCode, code, id, id, Erase<T>(handler), InvokePlain<T>);
}

template <typename T>
TypedMessageEntry<T> OnCommandRange(UINT firstId, UINT lastId, void (T::*handler)(UINT)) {
    using namespace message_table_detail;
    return Make<T>(MessageEntryKind::commandRange, 0, firstId, lastId, Erase<T>(handler),
                   InvokeWithId<T>);
}

template <typename T>
TypedMessageEntry<T> OnNotify(UINT code, UINT id, void (T::*handler)(NMHDR*, LRESULT*)) {
    using namespace message_table_detail;
    return Make<T>(MessageEntryKind::notify, code, id, id, Erase<T>(handler), InvokeNotify<T>);
}

template <typename T>
TypedMessageEntry<T> OnNotify(UINT code, UINT id, BOOL (T::*handler)(NMHDR*, LRESULT*)) {
    using namespace message_table_detail;
    return Make<T>(MessageEntryKind::notify, code, id, id, Erase<T>(handler),
                   InvokeNotifyOrDecline<T>);
}

template <typename T>
TypedMessageEntry<T> OnReflectedNotify(UINT code, void (T::*handler)(NMHDR*, LRESULT*)) {
    using namespace message_table_detail;
    return Make<T>(MessageEntryKind::reflectedNotify, code, 0, 0, Erase<T>(handler),
                   InvokeNotify<T>);
}

template <typename T>
TypedMessageEntry<T> OnReflectedNotify(UINT code, BOOL (T::*handler)(NMHDR*, LRESULT*)) {
    using namespace message_table_detail;
    return Make<T>(MessageEntryKind::reflectedNotify, code, 0, 0, Erase<T>(handler),
                   InvokeNotifyOrDecline<T>);
}

template <typename T>
TypedMessageEntry<T> OnReflectedCommand(UINT code, void (T::*handler)()) {
    using namespace message_table_detail;
    return Make<T>(MessageEntryKind::reflectedCommand, code, 0, 0, Erase<T>(handler),
                   InvokePlain<T>);
}

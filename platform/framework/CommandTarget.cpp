/*
 * Finds the handler that a target's message table lists for a message and runs it. Both
 * dispatchers ask the virtual GetMessageTable for the table, narrow it to candidate entries and
 * invoke these in order until one returns true; a handler call that yields false lets the search
 * go on. OnCmdMsg enters the same path with a WM_COMMAND built from an id and a code.
 */
#include "platform/framework/CommandTarget.h"

const CRuntimeClass CCommandTarget::classCCommandTarget = {"CCommandTarget", &CObject::classCObject,
                                                           nullptr};

namespace {

bool InRange(const MessageEntry& entry, UINT id) {
    return id >= entry.firstId && id <= entry.lastId;
}

const NMHDR* HeaderOf(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(lParam) : nullptr;
}

} // namespace

bool MessageEntry::Matches(UINT windowMessage, WPARAM wParam, LPARAM lParam) const {
    switch (kind) {
    case MessageEntryKind::message:
        return windowMessage == message;
    case MessageEntryKind::command:
    case MessageEntryKind::commandRange:
        // Control notifications share WM_COMMAND, so a code above 1, such as EN_CHANGE (0x0300),
        // is refused here even when the id is in range.
        return windowMessage == WM_COMMAND && HIWORD(wParam) <= 1 && InRange(*this, LOWORD(wParam));
    case MessageEntryKind::commandCode:
        return windowMessage == WM_COMMAND && HIWORD(wParam) == message &&
               InRange(*this, LOWORD(wParam));
    case MessageEntryKind::notify: {
        const NMHDR* header = HeaderOf(windowMessage, lParam);
        // idFrom is pointer-sized: without the limit check, 0x100000001 would be cut to 1 by the
        // cast and match the entry for id 1.
        return header && header->code == message && header->idFrom <= 0xFFFFFFFFu &&
               InRange(*this, static_cast<UINT>(header->idFrom));
    }
    case MessageEntryKind::reflectedNotify:
    case MessageEntryKind::reflectedCommand:
        // Reflected entries run only through DispatchReflected, which does not call Matches.
        return false;
    }
    return false;
}

const CRuntimeClass* CCommandTarget::GetRuntimeClass() const {
    return &classCCommandTarget;
}

const MessageTable* CCommandTarget::GetMessageTable() const {
    static const MessageTable table = MessageTable::Of<CCommandTarget>(nullptr);
    return &table;
}

bool CCommandTarget::DispatchMessageTable(UINT message, WPARAM wParam, LPARAM lParam,
                                          LRESULT& result) {
    const MessageTable* own = GetMessageTable();
    if (!own)
        return false;
    if (message != WM_COMMAND && message != WM_NOTIFY) {
        for (const MessageEntry& entry : own->EntriesOfMessage(message))
            if (entry.invoke(*this, entry.handler, message, wParam, lParam, result))
                return true;
        return false;
    }
    // These candidates stay in use when the table has a plain entry for the message, so that
    // Matches decides in table order; otherwise the lookup by code replaces them.
    std::span<const MessageEntry> candidates = own->ChainOwnEntries();
    // An entry for WM_NOTIFY or WM_COMMAND as a plain message may stand between the coded ones.
    if (own->EntriesOfMessage(message).empty()) {
        if (message == WM_COMMAND)
            candidates = own->EntriesOfCode(CodedRoad::ownCommand, HIWORD(wParam));
        else if (const NMHDR* header = HeaderOf(message, lParam))
            candidates = own->EntriesOfCode(CodedRoad::ownNotify, header->code);
        else
            return false;
    }
    for (const MessageEntry& entry : candidates)
        if (entry.Matches(message, wParam, lParam) &&
            entry.invoke(*this, entry.handler, message, wParam, lParam, result))
            return true;
    return false;
}

bool CCommandTarget::DispatchReflected(UINT message, WPARAM wParam, LPARAM lParam,
                                       LRESULT& result) {
    const MessageTable* own = GetMessageTable();
    if (!own)
        return false;
    std::span<const MessageEntry> candidates;
    if (const NMHDR* header = HeaderOf(message, lParam))
        candidates = own->EntriesOfCode(CodedRoad::reflectedNotify, header->code);
    else if (message == WM_COMMAND)
        candidates = own->EntriesOfCode(CodedRoad::reflectedCommand, HIWORD(wParam));
    // The code alone selects the entry and no id is compared. Other messages, and a WM_NOTIFY with
    // a null header, leave the span empty.
    for (const MessageEntry& entry : candidates)
        if (entry.invoke(*this, entry.handler, message, wParam, lParam, result))
            return true;
    return false;
}

BOOL CCommandTarget::OnCmdMsg(UINT id, UINT code) {
    LRESULT result = 0;
    // Both values are cut to 16 bits: ID_HELP (57670) with code 0 gives wParam 0x0000E146.
    return DispatchMessageTable(
               WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)), 0, result)
               ? TRUE
               : FALSE;
}

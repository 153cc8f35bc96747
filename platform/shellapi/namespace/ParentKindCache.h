#pragma once
// The parent kind of the last list resolved without paths on this thread, by the bytes of the
// records before its last one. Those bytes alone decide the kind, so a byte-for-byte match is
// never stale; the records of one folder's children share them, and a view asks about each
// child several times.
//
// Lifetime and threads: one cache per thread (ForThisThread), living as long as the thread and
// used only by it, so it needs no lock. It holds a copy of the bytes, never a pointer into a
// list, so freeing a list leaves it sound.

#include <string>
#include <string_view>

#include "platform/shellapi/namespace/ItemProperties.h"

class ParentKindCache {
public:
    static ParentKindCache& ForThisThread() {
        thread_local ParentKindCache cache;
        return cache;
    }

    // The kind remembered for these parent bytes; false for others and for none (a list of one
    // record has the Desktop for parent, which needs no cache).
    bool Find(std::string_view parentBytes, ParentKind* kind) const {
        if (parentBytes.empty() || parentBytes != bytes)
            return false;
        *kind = this->kind;
        return true;
    }
    void Remember(std::string_view parentBytes, ParentKind parentKind) {
        bytes.assign(parentBytes);
        kind = parentKind;
    }

private:
    std::string bytes;
    ParentKind kind = ParentKind::Desktop;
};

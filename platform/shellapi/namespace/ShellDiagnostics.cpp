#include "platform/shellapi/namespace/ShellDiagnostics.h"

#include <atomic>

namespace {
// Shell objects belong to the interface thread, but tests also make some on threads of their own.
std::atomic<long> liveShellObjects{0};
} // namespace

long LiveShellObjects() {
    return liveShellObjects.load(std::memory_order_relaxed);
}

CountedShellObject::CountedShellObject() {
    liveShellObjects.fetch_add(1, std::memory_order_relaxed);
}

CountedShellObject::CountedShellObject(const CountedShellObject&) {
    liveShellObjects.fetch_add(1, std::memory_order_relaxed);
}

CountedShellObject::~CountedShellObject() {
    liveShellObjects.fetch_sub(1, std::memory_order_relaxed);
}

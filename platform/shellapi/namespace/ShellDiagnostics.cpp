#include "platform/shellapi/namespace/ShellDiagnostics.h"

namespace {
long liveShellObjects = 0;
}

long LiveShellObjects() {
    return liveShellObjects;
}

CountedShellObject::CountedShellObject() {
    ++liveShellObjects;
}

CountedShellObject::CountedShellObject(const CountedShellObject&) {
    ++liveShellObjects;
}

CountedShellObject::~CountedShellObject() {
    --liveShellObjects;
}

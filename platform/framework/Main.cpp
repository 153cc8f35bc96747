// The program's entry point: the platform's start-up around the application object's start-up
// hook. An exception that leaves the hook ends the process with exit code 1 after an orderly
// shutdown of the toolkit (the program itself reports nothing).
#include <QApplication>

#include "platform/comctl/CommonControls.h"
#include "platform/framework/App.h"
#include "platform/shellapi/filesystem/SpecialFileGuard.h"

int main(int argc, char** argv) {
    GuardQtFileOpens();
    QApplication application(argc, argv);
    EnsureStandardControlClasses();
    QCoreApplication::setApplicationName(QStringLiteral("quillmere"));
    CWinApp* program = GetApp();
    if (!program)
        return 1;
    ApplyDesktopIdentity(*program);
    try {
        if (!program->RunStartUp())
            return 0;
        return program->Run();
    } catch (...) {
        return 1;
    }
}

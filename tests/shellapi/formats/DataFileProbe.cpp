// A process that starts as the program does (the file guard, then the QApplication) and prints
// what the window would show of a few names: type name and whether an icon could be drawn, the
// folders' type name and the font families. The tests run it over a home whose data files are
// hostile; every look-up must come back.
#include <QApplication>
#include <QFontDatabase>
#include <QPixmap>

#include <iostream>
#include <string>

#include "platform/shellapi/filesystem/SpecialFileGuard.h"
#include "platform/shellapi/formats/FileTypes.h"
#include "platform/shellapi/formats/SystemImageLists.h"
#include "platform/win/ImageListQt.h"

int main(int argc, char** argv) {
    GuardQtFileOpens();
    QApplication application(argc, argv);
    for (int index = 1; index < argc; ++index) {
        const std::string name = argv[index];
        int icon = -1;
        const std::u16string& type = FileTypeNameAndIconIndex(name, &icon);
        const QPixmap pixmap = ImageListPixmap(SystemImageList(true), icon);
        std::cout << name << ": " << QString::fromStdU16String(type).toStdString() << ", "
                  << (pixmap.isNull() ? "no icon" : "icon") << '\n';
    }
    std::cout << "folders: " << QString::fromStdU16String(FolderTypeName()).toStdString() << '\n';
    std::cout << "fonts: " << (QFontDatabase::families().isEmpty() ? "none" : "some") << '\n';
    return 0;
}

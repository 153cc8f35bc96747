// The program's resources: the two dialog templates, the icon, the column titles and their
// translations. They are registered while the program loads, as a resource section would be
// mapped with the module.

#include "app/Resources.h"
#include "app/Translations.h"
#include "platform/win/ControlCodes.h"
#include "platform/win/DialogApi.h"
#include "platform/win/ResourceApi.h"

namespace {

// Shared by the controls of both templates; a control without WS_VISIBLE would be created hidden.
constexpr DWORD child = WS_CHILD | WS_VISIBLE;

// The texts double as keys of the translation tables, so changing one here means changing it there
// too. Both lists are 248 wide: the left one ends at 253, the right one runs from 258 to 506,
// which leaves a margin of 5 in the width of 511. WS_GROUP on Default starts the radio group that
// Custom belongs to.
const DialogTemplate mainDialog = {
    DS_SHELLFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE,
    WS_EX_APPWINDOW,
    0,
    0,
    511,
    358,
    u"Quillmere Controls Demo",
    u"MS Shell Dlg",
    8,
    400,
    {
        {u"Button", u"Close", IDCANCEL, 456, 339, 50, 14, child | BS_PUSHBUTTON | WS_TABSTOP, 0},
        {u"SysTreeView32", u"Folders", IDC_FOLDER_TREE, 5, 6, 248, 158,
         child | WS_BORDER | WS_HSCROLL | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
             TVS_LINESATROOT,
         0},
        {u"SysListView32", u"Project Files", IDC_PROJECT_LIST, 5, 182, 248, 126,
         child | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_ALIGNLEFT, 0},
        {u"SysListView32", u"Other Files", IDC_OTHER_LIST, 258, 182, 248, 126,
         child | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_ALIGNLEFT, 0},
        {u"Button", u"Remove From Project Files", IDC_REMOVE_FROM_PROJECT, 5, 316, 248, 14,
         child | BS_PUSHBUTTON | WS_TABSTOP, 0},
        {u"Button", u"Add To Project Files", IDC_ADD_TO_PROJECT, 258, 316, 248, 14,
         child | BS_PUSHBUTTON | WS_TABSTOP, 0},
        {u"Button", u"Root Folder:", IDC_STATIC, 258, 5, 248, 69, child | BS_GROUPBOX, 0},
        {u"Button", u"Default", IDC_ROOT_DEFAULT, 265, 22, 46, 10,
         child | BS_AUTORADIOBUTTON | WS_GROUP, 0},
        {u"Button", u"Custom", IDC_ROOT_CUSTOM, 325, 22, 46, 10, child | BS_AUTORADIOBUTTON, 0},
        {u"Edit", u"", IDC_ROOT_PATH, 266, 41, 230, 14,
         child | WS_BORDER | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, 0},
    },
};

// TVS_SHOWSELALWAYS keeps the chosen folder marked while a button has the focus. OK is the default
// button, so Enter accepts the selection.
const DialogTemplate selectRootFolderDialog = {
    DS_SHELLFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    255,
    234,
    u"Select Root Folder",
    u"MS Shell Dlg",
    8,
    400,
    {
        {u"Button", u"OK", IDOK, 148, 215, 50, 14, child | BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
        {u"Button", u"Cancel", IDCANCEL, 200, 215, 50, 14, child | BS_PUSHBUTTON | WS_TABSTOP, 0},
        {u"SysTreeView32", u"Folders", IDC_ROOT_TREE, 5, 5, 245, 200,
         child | WS_BORDER | WS_HSCROLL | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
             TVS_LINESATROOT | TVS_SHOWSELALWAYS,
         0},
    },
};

#include "app/ApplicationIcon.xpm"

// Registration hands out the addresses of the templates above, so they must live as long as the
// program does; being namespace-level constants, they do.
struct ProgramResources {
    ProgramResources() {
        RegisterDialogResource(IDD_QUILLMERE_DIALOG, &mainDialog);
        RegisterDialogResource(IDD_SELECT_ROOT_FOLDER, &selectRootFolderDialog);
        RegisterIconResource(IDR_MAINFRAME, applicationIcon);
        RegisterStringResource(IDS_COLUMN_NAME, u"Name");
        RegisterStringResource(IDS_COLUMN_SIZE, u"Size");
        RegisterStringResource(IDS_COLUMN_TYPE, u"Type");
        RegisterStringResource(IDS_COLUMN_MODIFIED, u"Modified");
        RegisterLanguageTable("de", GermanTexts());
    }
};

// Exists for its constructor, which runs during static initialization, before the dialogs are
// created. It must stay below the templates, because objects in one unit are initialized in the
// order of their definitions.
const ProgramResources programResources;

} // namespace

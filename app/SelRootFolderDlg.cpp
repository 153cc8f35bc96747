#include "app/SelRootFolderDlg.h"

#include "app/Resources.h"
#include "platform/framework/MessageTable.h"

namespace {

// The folder offered when none was chosen before: the file system's root, the first drive.
constexpr const WCHAR* kFirstDrivePath = u"/";

} // namespace

const CRuntimeClass CSelRootFolderDlg::classCSelRootFolderDlg = {"CSelRootFolderDlg",
                                                                 &CDialog::classCDialog, nullptr};

CSelRootFolderDlg::CSelRootFolderDlg() : CDialog(IDD_SELECT_ROOT_FOLDER) {
    rootTree.treeOptions = TREEEX_REMOVABLE_BUTTONS;
}

CSelRootFolderDlg::~CSelRootFolderDlg() = default;

const CRuntimeClass* CSelRootFolderDlg::GetRuntimeClass() const {
    return &classCSelRootFolderDlg;
}

const MessageTable* CSelRootFolderDlg::GetMessageTable() const {
    static const MessageTable table =
        MessageTable::Of<CSelRootFolderDlg>(CDialog::GetMessageTable());
    return &table;
}

void CSelRootFolderDlg::ExchangeControlData(CDataExchange* exchange) {
    CDialog::ExchangeControlData(exchange);
    BindControl(exchange, IDC_ROOT_TREE, rootTree);
}

bool CSelRootFolderDlg::InitializeDialog() {
    CDialog::InitializeDialog();
    // A path that cannot be found leaves nothing selected.
    rootTree.SelectFolderByPath(selectedPath.IsEmpty() ? kFirstDrivePath : selectedPath.GetString(),
                                TRUE);
    return true;
}

void CSelRootFolderDlg::AcceptSelection() {
    // Empties the path first: nothing selected, or a virtual folder, gives the empty path.
    rootTree.QueryItemPath(selectedPath);
    CDialog::AcceptSelection();
}

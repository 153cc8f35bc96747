#include "app/QuillmereDlg.h"

#include "app/Resources.h"
#include "app/SelRootFolderDlg.h"
#include "platform/framework/MessageTable.h"
#include "platform/framework/StringArray.h"
#include "platform/framework/UIntArray.h"
#include "platform/shellapi/ShellTypes.h"

namespace {

constexpr INT_PTR kProjectMapBlockSize = 10;

} // namespace

CQuillmereDlg::CQuillmereDlg()
    : CDialogEx(IDD_QUILLMERE_DIALOG),
      dialogIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      projectFiles(kProjectMapBlockSize) {}

CQuillmereDlg::~CQuillmereDlg() = default;

const MessageTable* CQuillmereDlg::GetMessageTable() const {
    static const MessageTable table = MessageTable::Of<CQuillmereDlg>(
        CDialogEx::GetMessageTable(), OnMessage(WM_PAINT, &CQuillmereDlg::OnPaint),
        OnMessage(WM_QUERYDRAGICON, &CQuillmereDlg::OnQueryDragIcon),
        OnCommand(IDC_REMOVE_FROM_PROJECT, &CQuillmereDlg::OnRemoveFromProject),
        OnCommand(IDC_ADD_TO_PROJECT, &CQuillmereDlg::OnAddToProject),
        OnCommandRange(IDC_ROOT_DEFAULT, IDC_ROOT_CUSTOM, &CQuillmereDlg::OnRootFolderChoice),
        OnNotify(TVN_SELCHANGEDW, IDC_FOLDER_TREE, &CQuillmereDlg::OnFolderSelectionChanged));
    return &table;
}

void CQuillmereDlg::ExchangeControlData(CDataExchange* exchange) {
    CDialogEx::ExchangeControlData(exchange);
    BindControl(exchange, IDC_FOLDER_TREE, folderTree);
    BindControl(exchange, IDC_PROJECT_LIST, projectList);
    BindControl(exchange, IDC_OTHER_LIST, otherList);
}

bool CQuillmereDlg::InitializeDialog() {
    // Binding sets the lists up on the Desktop; they admit nothing yet, so they stay empty.
    CDialogEx::InitializeDialog();
    SetIcon(dialogIcon, TRUE);
    SetIcon(dialogIcon, FALSE);
    CheckRadioButton(IDC_ROOT_DEFAULT, IDC_ROOT_CUSTOM, IDC_ROOT_DEFAULT);

    projectList.SetEnumerationFlags(SHCONTF_NONFOLDERS);
    otherList.SetEnumerationFlags(SHCONTF_NONFOLDERS);
    projectList.listMode = CProjectListCtrl::ModeProjectFiles;
    projectList.projectFileMap = &projectFiles;
    otherList.projectFileMap = &projectFiles;
    otherList.listMode = CProjectListCtrl::ModeOtherFiles;

    // Selecting the root shows its files, through OnFolderSelectionChanged.
    HTREEITEM root = folderTree.GetRootItem();
    folderTree.SelectItem(root);
    folderTree.Expand(root, TVE_EXPAND);
    return true;
}

void CQuillmereDlg::OnFolderSelectionChanged(NMHDR* /*header*/, LRESULT* /*result*/) {
    HTREEITEM item = folderTree.GetSelectedItem();
    CString path;
    // A virtual folder has no path: the lists keep what they show.
    if (!folderTree.QueryItemPath(path, item))
        return;
    CObject* found = nullptr;
    if (!projectFiles.Lookup(path, found)) {
        found = new CStringArray;
        projectFiles.SetAt(path, found);
    }
    if (item)
        if (ShellItemInfo* record = folderTree.ItemRecordOf(item))
            record->userWord = reinterpret_cast<DWORD_PTR>(found);
    projectList.ShowFolderPath(path);
    otherList.ShowFolderPath(path);
}

void CQuillmereDlg::OnRemoveFromProject() {
    MoveSelectedFiles(true);
}

void CQuillmereDlg::OnAddToProject() {
    MoveSelectedFiles(false);
}

void CQuillmereDlg::MoveSelectedFiles(bool removeFromProject) {
    HTREEITEM item = folderTree.GetSelectedItem();
    if (!item)
        return;
    CString path;
    if (!folderTree.QueryItemPath(path, item))
        return;
    CObject* found = nullptr;
    if (!projectFiles.Lookup(path, found) || !found)
        return;
    auto* projectSet = static_cast<CStringArray*>(found);
    // The lists still show another folder when this one could not be shown (it was removed):
    // their rows must not move, nor become this folder's set.
    if (projectList.folderPath != path || otherList.folderPath != path)
        return;

    CProjectListCtrl& source = removeFromProject ? projectList : otherList;
    CProjectListCtrl& destination = removeFromProject ? otherList : projectList;
    CUIntArray indices;
    for (int row = source.GetNextItem(-1, LVNI_SELECTED); row != -1;
         row = source.GetNextItem(row, LVNI_SELECTED))
        indices.Add(static_cast<UINT>(row));
    if (indices.GetSize() > 0) {
        destination.TransferItemsFrom(&source, indices);
        // Whatever the transfer added; a row the list refuses to delete ends the loop rather
        // than repeating it for ever.
        for (int row = source.GetNextItem(-1, LVNI_SELECTED); row != -1;
             row = source.GetNextItem(-1, LVNI_SELECTED))
            if (!source.DeleteItem(row))
                break;
    }

    // The set is always the names that the left list shows.
    projectSet->RemoveAll();
    const int count = projectList.GetItemCount();
    for (int row = 0; row < count; ++row)
        projectSet->Add(projectList.GetItemText(row, 0));
}

void CQuillmereDlg::OnRootFolderChoice(UINT id) {
    const bool custom = id == IDC_ROOT_CUSTOM;
    if (static_cast<int>(custom) == rootChoice)
        return;
    CString rootPath = customRootPath;
    if (custom) {
        CSelRootFolderDlg selection;
        selection.selectedPath = customRootPath;
        if (selection.DoModal() != IDOK) {
            CheckRadioButton(IDC_ROOT_DEFAULT, IDC_ROOT_CUSTOM, IDC_ROOT_DEFAULT);
            return;
        }
        customRootPath = selection.selectedPath;
        rootPath = customRootPath;
    } else {
        rootPath.Empty();
    }
    SetDlgItemText(IDC_ROOT_PATH, rootPath);
    // A new root is selected at once, and the lists follow it through OnFolderSelectionChanged.
    folderTree.SetRootFolderPath(rootPath);
    rootChoice = custom ? 1 : 0;
}

LRESULT CQuillmereDlg::OnPaint(WPARAM wParam, LPARAM lParam) {
    if (!IsIconic())
        return DefWindowProc(WM_PAINT, wParam, lParam);
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(windowHandle, &paint);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(&client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, dialogIcon);
    EndPaint(windowHandle, &paint);
    return 0;
}

LRESULT CQuillmereDlg::OnQueryDragIcon(WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(dialogIcon);
}

/*
 * Treats the folder selected in the tree as the key to one map of project sets, which both lists
 * share. Selecting a folder makes sure that its set exists, then points both lists at its path.
 * The buttons and accepted drops end in MoveSelectedFiles, which works on the selection of the
 * source list, so a drop from outside is first turned into a selection. PlanDrop answers both the
 * hover question and the drop itself, so the two agree on what may move.
 */
#include "app/QuillmereDlg.h"

#include "app/Resources.h"
#include "app/SelRootFolderDlg.h"
#include "platform/framework/MessageTable.h"
#include "platform/framework/StringArray.h"
#include "platform/framework/UIntArray.h"
#include "platform/shellapi/ShellTypes.h"
#include "platform/shellapi/commands/ItemDragDrop.h"
#include "shell/ShellItemInfo.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr INT_PTR kProjectMapBlockSize = 10;

} // namespace

// The icon is loaded once here and serves the window icons, the painting while minimized and the
// drag icon query.
CQuillmereDlg::CQuillmereDlg()
    : CDialogEx(IDD_QUILLMERE_DIALOG),
      dialogIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      projectFiles(kProjectMapBlockSize) {}

CQuillmereDlg::~CQuillmereDlg() = default;

const MessageTable* CQuillmereDlg::GetMessageTable() const {
    // Built on the first call and kept. Both lists share the drag and drop handlers, which tell
    // them apart by `idFrom`; the two radio buttons form one id range, so their handler gets the
    // id that was clicked.
    static const MessageTable table = MessageTable::Of<CQuillmereDlg>(
        CDialogEx::GetMessageTable(), OnMessage(WM_PAINT, &CQuillmereDlg::OnPaint),
        OnMessage(WM_QUERYDRAGICON, &CQuillmereDlg::OnQueryDragIcon),
        OnCommand(IDC_REMOVE_FROM_PROJECT, &CQuillmereDlg::OnRemoveFromProject),
        OnCommand(IDC_ADD_TO_PROJECT, &CQuillmereDlg::OnAddToProject),
        OnCommandRange(IDC_ROOT_DEFAULT, IDC_ROOT_CUSTOM, &CQuillmereDlg::OnRootFolderChoice),
        OnNotify(TVN_SELCHANGEDW, IDC_FOLDER_TREE, &CQuillmereDlg::OnFolderSelectionChanged),
        OnNotify(LVN_BEGINDRAG, IDC_PROJECT_LIST, &CQuillmereDlg::OnBeginDrag),
        OnNotify(LVN_BEGINDRAG, IDC_OTHER_LIST, &CQuillmereDlg::OnBeginDrag),
        OnNotify(NM_ITEMDRAGENTER, IDC_PROJECT_LIST, &CQuillmereDlg::OnItemDragEnter),
        OnNotify(NM_ITEMDRAGENTER, IDC_OTHER_LIST, &CQuillmereDlg::OnItemDragEnter),
        OnNotify(NM_ITEMDROP, IDC_PROJECT_LIST, &CQuillmereDlg::OnItemDrop),
        OnNotify(NM_ITEMDROP, IDC_OTHER_LIST, &CQuillmereDlg::OnItemDrop));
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

    // SHCONTF_FOLDERS is left out, so subfolders are not asked for in either list; they are
    // reached through the tree.
    projectList.SetEnumerationFlags(SHCONTF_NONFOLDERS);
    otherList.SetEnumerationFlags(SHCONTF_NONFOLDERS);
    // Both lists get the same map, and the mode is what tells them which side of it to show. The
    // map stays the dialog's own member.
    projectList.listMode = CProjectListCtrl::ModeProjectFiles;
    projectList.projectFileMap = &projectFiles;
    otherList.projectFileMap = &projectFiles;
    otherList.listMode = CProjectListCtrl::ModeOtherFiles;
    AcceptItemDrops(projectList.windowHandle, TRUE);
    AcceptItemDrops(otherList.windowHandle, TRUE);

    // Selecting the root shows its files, through OnFolderSelectionChanged.
    HTREEITEM root = folderTree.GetRootItem();
    // This has to come after the modes, flags and map pointers are set, because the selection
    // handler makes the lists show a folder right away.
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
    // A folder seen for the first time gets an empty set. Without an entry in the map
    // SelectedFolderSet would return null, and neither the buttons nor a drop could move anything
    // in this folder.
    CObject* found = nullptr;
    if (!projectFiles.Lookup(path, found)) {
        found = new CStringArray;
        projectFiles.SetAt(path, found);
    }
    // The tree item's record only borrows the pointer; the map remains the owner of the set.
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

CStringArray* CQuillmereDlg::SelectedFolderSet() {
    HTREEITEM item = folderTree.GetSelectedItem();
    if (!item)
        return nullptr;
    CString path;
    if (!folderTree.QueryItemPath(path, item))
        return nullptr;
    // The lists still show another folder when this one could not be shown (it was removed):
    // their rows must not move, nor become this folder's set.
    if (projectList.folderPath != path || otherList.folderPath != path)
        return nullptr;
    CObject* found = nullptr;
    if (!projectFiles.Lookup(path, found))
        return nullptr;
    // The map hands out plain CObject pointers. The cast holds because OnFolderSelectionChanged
    // stores CStringArray objects, so anything else put into this map would break it.
    return static_cast<CStringArray*>(found);
}

void CQuillmereDlg::MoveSelectedFiles(bool removeFromProject) {
    CStringArray* projectSet = SelectedFolderSet();
    if (!projectSet)
        return;

    CProjectListCtrl& source = removeFromProject ? projectList : otherList;
    CProjectListCtrl& destination = removeFromProject ? otherList : projectList;
    // The row numbers are gathered before anything changes, in ascending order, since the search
    // goes on from the row last found.
    CUIntArray indices;
    for (int row = source.GetNextItem(-1, LVNI_SELECTED); row != -1;
         row = source.GetNextItem(row, LVNI_SELECTED))
        indices.Add(static_cast<UINT>(row));
    if (indices.GetSize() > 0) {
        // The transfer reads the source by row number, so it must come before the deletions.
        // Deleting shifts the rows below: with rows 2 and 5 selected, removing 2 turns 5 into 4,
        // which is why the loop below searches from the top each time.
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
    // This also runs when no row was selected; the set then simply gets the names already shown.
    // Column 0 holds the name.
    const int count = projectList.GetItemCount();
    for (int row = 0; row < count; ++row)
        projectSet->Add(projectList.GetItemText(row, 0));
}

void CQuillmereDlg::OnBeginDrag(NMHDR* header, LRESULT* /*result*/) {
    CProjectListCtrl& list = header->idFrom == IDC_PROJECT_LIST ? projectList : otherList;
    // Every path in one buffer, each ended by a null, as the drag of many rows wants.
    std::u16string paths;
    // Offsets are kept instead of pointers because the buffer may move while it grows. For "/a/x"
    // and "/a/yy" the starts are 0 and 5, the first path taking four units and its null.
    std::vector<size_t> starts;
    starts.reserve(list.GetSelectedCount());
    CString path;
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row != -1;
         row = list.GetNextItem(row, LVNI_SELECTED)) {
        // A row without a record, a parent folder or a parsing name is left out, so fewer paths
        // than selected rows may be offered.
        const ShellItemInfo* record = list.ItemRecordOf(row);
        if (!record || !record->parentFolder ||
            !ShellItemNameOf(record->parentFolder, record->relativeIdList, SHGDN_FORPARSING, path))
            continue;
        starts.push_back(paths.size());
        paths.append(path.GetString(), static_cast<size_t>(path.GetLength()));
        paths += u'\0';
    }
    std::vector<LPCWSTR> pointers;
    // The buffer has its final length now, so pointers into it stay valid through the drag.
    pointers.reserve(starts.size());
    for (size_t start : starts)
        pointers.push_back(paths.c_str() + start);
    // A drop on the other list moves the rows from OnItemDrop; elsewhere nothing changes here.
    DoDragItemPaths(list.windowHandle, static_cast<UINT>(pointers.size()), pointers.data());
}

bool CQuillmereDlg::PlanDrop(const NMHDR* header, bool& removeFromProject,
                             CUIntArray* foreignRows) {
    const auto* drop = reinterpret_cast<const NMITEMDROP*>(header);
    const bool ontoProject = header->idFrom == IDC_PROJECT_LIST;
    CProjectListCtrl& target = ontoProject ? projectList : otherList;
    CProjectListCtrl& source = ontoProject ? otherList : projectList;
    // Set before the first return, so the direction is filled in even when the drop is refused.
    removeFromProject = !ontoProject;
    // A list takes no drop from itself. Asking for the set here refuses in advance what
    // MoveSelectedFiles would silently ignore.
    if (drop->hwndSource == target.windowHandle || !SelectedFolderSet())
        return false;
    // For a drag between the two lists the source's own selection is what moves, so `foreignRows`
    // stays empty.
    if (drop->hwndSource == source.windowHandle)
        return source.GetSelectedCount() > 0;

    // Only files of the shown folder can move, and those stand in the other list.
    std::unordered_set<std::u16string> dropped;
    // Null entries are skipped, and a path dropped twice counts once.
    for (UINT index = 0; index < drop->cItems; ++index)
        if (const LPCWSTR path = drop->ppszPaths[index])
            dropped.insert(path);
    if (dropped.empty())
        return false;
    bool any = false;
    CString path;
    const int count = source.GetItemCount();
    for (int row = 0; row < count; ++row) {
        const ShellItemInfo* record = source.ItemRecordOf(row);
        if (!record || !record->parentFolder ||
            !ShellItemNameOf(record->parentFolder, record->relativeIdList, SHGDN_FORPARSING,
                             path) ||
            !dropped.contains(path.GetString()))
            continue;
        any = true;
        // Without an array to fill, one match settles the answer, so hovering need not go through
        // the remaining rows.
        if (!foreignRows)
            break;
        foreignRows->Add(static_cast<UINT>(row));
    }
    return any;
}

void CQuillmereDlg::OnItemDragEnter(NMHDR* header, LRESULT* result) {
    bool removeFromProject = false;
    *result = PlanDrop(header, removeFromProject, nullptr) ? TRUE : FALSE;
}

void CQuillmereDlg::OnItemDrop(NMHDR* header, LRESULT* result) {
    bool removeFromProject = false;
    CUIntArray foreignRows;
    *result = FALSE;
    if (!PlanDrop(header, removeFromProject, &foreignRows))
        return;
    // An empty array after a successful plan means that the rows come from the other list, whose
    // selection must be left as it is.
    if (foreignRows.GetSize() > 0) {
        // The dropped files become the other list's selection, which the move takes.
        CProjectListCtrl& source = removeFromProject ? projectList : otherList;
        // Row -1 addresses all rows. If row 1 was selected and rows 3 and 4 match the drop,
        // clearing first keeps row 1 from moving with them.
        source.SetItemState(-1, 0, LVIS_SELECTED);
        for (INT_PTR index = 0; index < foreignRows.GetSize(); ++index)
            source.SetItemState(static_cast<int>(foreignRows.GetAt(index)), LVIS_SELECTED,
                                LVIS_SELECTED);
    }
    MoveSelectedFiles(removeFromProject);
    *result = TRUE;
}

void CQuillmereDlg::OnRootFolderChoice(UINT id) {
    const bool custom = id == IDC_ROOT_CUSTOM;
    // Clicking the active choice again does nothing, so picking another custom folder means going
    // through Default first.
    if (static_cast<int>(custom) == rootChoice)
        return;
    CString rootPath = customRootPath;
    if (custom) {
        CSelRootFolderDlg selection;
        selection.selectedPath = customRootPath;
        if (selection.DoModal() != IDOK) {
            // The automatic radio button has already marked Custom. Getting here means the choice
            // was Default, so that is the mark to put back.
            CheckRadioButton(IDC_ROOT_DEFAULT, IDC_ROOT_CUSTOM, IDC_ROOT_DEFAULT);
            return;
        }
        customRootPath = selection.selectedPath;
        rootPath = customRootPath;
    } else {
        // The empty path roots the tree at the Desktop; `customRootPath` is untouched.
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
    // BeginPaint also marks the window as painted; without it WM_PAINT would keep coming.
    HDC dc = BeginPaint(windowHandle, &paint);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(&client);
    // Centres the icon, rounding a half up: a client width of 37 with a 32 wide icon gives (37 -
    // 32 + 1) / 2 = 3.
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, dialogIcon);
    EndPaint(windowHandle, &paint);
    return 0;
}

LRESULT CQuillmereDlg::OnQueryDragIcon(WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(dialogIcon);
}

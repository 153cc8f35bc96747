#include "app/QuillmereDlg.h"

#include "app/Resources.h"
#include "platform/framework/MessageTable.h"

CQuillmereDlg::CQuillmereDlg()
    : CDialogEx(IDD_QUILLMERE_DIALOG),
      dialogIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

CQuillmereDlg::~CQuillmereDlg() = default;

const MessageTable* CQuillmereDlg::GetMessageTable() const {
    static const MessageTable table = MessageTable::Of<CQuillmereDlg>(
        CDialogEx::GetMessageTable(), OnMessage(WM_PAINT, &CQuillmereDlg::OnPaint),
        OnMessage(WM_QUERYDRAGICON, &CQuillmereDlg::OnQueryDragIcon));
    return &table;
}

void CQuillmereDlg::ExchangeControlData(CDataExchange* exchange) {
    CDialogEx::ExchangeControlData(exchange);
}

bool CQuillmereDlg::InitializeDialog() {
    CDialogEx::InitializeDialog();
    SetIcon(dialogIcon, TRUE);
    SetIcon(dialogIcon, FALSE);
    CheckRadioButton(IDC_ROOT_DEFAULT, IDC_ROOT_CUSTOM, IDC_ROOT_DEFAULT);
    return true;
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

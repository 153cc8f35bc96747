/*
 * Adds no message entries to CDialog: the empty table chains to the base's, so OK and cancel still
 * reach the handlers there.
 */
#include "platform/framework/DialogEx.h"

const CRuntimeClass CDialogEx::classCDialogEx = {"CDialogEx", &CDialog::classCDialog, nullptr};

CDialogEx::CDialogEx(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CDialogEx::~CDialogEx() = default;

const CRuntimeClass* CDialogEx::GetRuntimeClass() const {
    return &classCDialogEx;
}

const MessageTable* CDialogEx::GetMessageTable() const {
    static const MessageTable table = MessageTable::Of<CDialogEx>(CDialog::GetMessageTable());
    return &table;
}

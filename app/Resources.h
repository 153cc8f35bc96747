#pragma once
// Resource ids of the program's dialogs, icon and strings.

#include "platform/win/BaseTypes.h"

inline constexpr WORD IDD_QUILLMERE_DIALOG = 102;
inline constexpr WORD IDR_MAINFRAME = 128;
inline constexpr WORD IDD_SELECT_ROOT_FOLDER = 129;

// Main dialog controls.
inline constexpr int IDC_ROOT_DEFAULT = 1000;
inline constexpr int IDC_ROOT_CUSTOM = 1001;
inline constexpr int IDC_ROOT_PATH = 1002;
inline constexpr int IDC_PROJECT_LIST = 1003;
inline constexpr int IDC_OTHER_LIST = 1004;
inline constexpr int IDC_REMOVE_FROM_PROJECT = 1005;
inline constexpr int IDC_ADD_TO_PROJECT = 1006;
inline constexpr int IDC_FOLDER_TREE = 1007;

// Root folder selection dialog controls.
inline constexpr int IDC_ROOT_TREE = 1002;

// Column titles of the shell list.
inline constexpr UINT IDS_COLUMN_NAME = 17128;
inline constexpr UINT IDS_COLUMN_SIZE = 17129;
inline constexpr UINT IDS_COLUMN_TYPE = 17130;
inline constexpr UINT IDS_COLUMN_MODIFIED = 17131;

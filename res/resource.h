// Resource and control ids, shared by the .rc files and the code. The numbers
// are fixed: settings, tests and users' habits rely on them.
#pragma once

// ---- application: menu and icons ------------------------------------------

// ---- standard and Q-SR window (dialogs 101, 102) ---------------------------

// ---- Q-IB window, detail window, opponent-profile table (108 ...) ----------
// One template serves all three windows: a caption and a list filling it.
#define IDD_QIB_LIST 108
#define IDC_QIB_LIST 5003

// ---- custom period, history filter and history window (109, 114, 115) ------
#define IDD_CUSTOM_PERIOD 109
#define IDD_HISTORY_FILTER 114
#define IDD_HISTORY 115

// Shared by the custom period dialog (109) and the history filter (114).
#define IDX_OPPONENT_NAME 5008
#define IDE_OPPONENT_NAME 5009
#define IDX_FIRST_DAY 5010
#define IDC_FIRST_DAY 5011
#define IDX_LAST_DAY 5012
#define IDC_LAST_DAY 5013
// History filter only.
#define IDC_MAX_COUNT_SPIN 5002
#define IDX_OWN_NAME 5023
#define IDX_OWN_CHARACTER 5024
#define IDL_OWN_CHARACTER 5025
#define IDE_OWN_NAME 5026
#define IDX_OPPONENT_CHARACTER 5027
#define IDL_OPPONENT_CHARACTER 5028
#define IDX_MAX_COUNT 5030
#define IDE_MAX_COUNT 5031
// History window.
#define IDC_HISTORY_LIST 5032

// ---- shortcut editor and entry dialog (112, 113) ---------------------------
#define IDD_SHORTCUT_EDITOR 112
#define IDD_SHORTCUT_ENTRY 113
// Shortcut editor
#define IDL_SHORTCUTS 5002
#define IDB_SHORTCUT_DELETE 5029
#define IDB_SHORTCUT_EDIT 5030
#define IDB_SHORTCUT_ADD 5031
// Entry dialog
#define IDC_SHORTCUT_HOTKEY 5020
#define IDE_SHORTCUT_PATH 5021
#define IDB_SHORTCUT_BROWSE 5022

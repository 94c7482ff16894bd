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

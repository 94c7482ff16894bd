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

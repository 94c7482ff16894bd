// Resource and control ids, shared by the .rc files and the code. The numbers
// are fixed: settings, tests and users' habits rely on them.
#pragma once

// ---- application: menu and icons ------------------------------------------
#define IDI_PROGRAM 100
#define IDI_NOGAME 110
#define IDI_GAME 111
#define IDR_TRAYMENU 201
#define IDM_SHOW 40003
#define IDM_QUIT 40004
#define IDM_NOAUTOCOUNT 40006
#define IDM_LIMITER 40008
#define IDM_SHORTCUTS 40017
#define IDM_IMPORT_DATABASE 40020
#define IDM_IMPORT_CSV 40021
#define IDM_RESTORE_BACKUP 40022
#define IDM_UNDO_IMPORT 40023
#define IDM_REDO_IMPORT 40024
#define IDM_STARTUP 40030
// 41000 + DisplayMode
#define IDM_MODE_STANDARD 41000
#define IDM_MODE_QSR 41001
#define IDM_MODE_QIB 41002
// The "Language / 言語" submenu: 41010 + the Language's value.
#define IDM_LANGUAGE_JAPANESE 41010
#define IDM_LANGUAGE_ENGLISH 41011

// ---- standard and Q-SR window (dialogs 101, 102) ---------------------------
#define IDD_STANDARD 101
#define IDD_QSR 102
#define IDC_TABS 1001
// Row i: won cell 2000 + 2i, lost cell 2001 + 2i, caption 3000 + i, rate 4000 + i.
#define IDC_FIRST_CELL 2000
#define IDC_TOTAL_WON 2030
#define IDC_TOTAL_LOST 2031
#define IDC_FIRST_CAPTION 3000
#define IDC_TOTAL_CAPTION 3015
#define IDC_FIRST_RATE 4000
#define IDC_TOTAL_RATE 4015
// The "勝" and "敗" beside every pair of cells: one id each, for their texts.
#define IDC_WON_MARK 3100
#define IDC_LOST_MARK 3101
// System-menu commands of the window.
#define IDM_OPEN_PROFILE 57059
#define IDM_UNDO 48879
#define IDM_REDO 48815
#define IDM_DIR_OWN 56544
#define IDM_DIR_OPPONENT 56545
#define IDM_PERIOD_ALL 56992
#define IDM_PERIOD_LAST30 56993
#define IDM_PERIOD_LAST50 56994
#define IDM_PERIOD_LAST100 56995
#define IDM_PERIOD_TODAY 56996
#define IDM_PERIOD_YESTERDAY 56997
#define IDM_PERIOD_CUSTOM 56998
#define IDM_OPPONENT_TABLE 65261
#define IDM_HISTORY 65262
#define IDM_EXPORT_HTML 57058
#define IDM_TREND 57060
#define IDM_COPY_IMAGE 57061
#define IDM_SAVE_IMAGE 57062

// ---- Q-IB window, detail window, opponent-profile table (108 ...) ----------
// One template serves all three windows: a caption and a list filling it.
#define IDD_QIB_LIST 108
#define IDC_QIB_LIST 5003
// System-menu commands of the Q-IB window.
#define IDM_QIB_OPEN_PROFILE 45056
#define IDM_QIB_UNDO 49152
#define IDM_QIB_REDO 49153
#define IDM_QIB_PERIOD_ALL 53248
#define IDM_QIB_PERIOD_TODAY 53249
#define IDM_QIB_PERIOD_YESTERDAY 53250
#define IDM_QIB_PERIOD_CUSTOM 53251
#define IDM_QIB_OPPONENT_TABLE 57344
#define IDM_QIB_HISTORY 57345
#define IDM_QIB_COPY_LIST 57360
#define IDM_QIB_TREND 57376
#define IDM_QIB_COPY_IMAGE 57392
#define IDM_QIB_SAVE_IMAGE 57408
// System-menu commands of a matchup detail window.
#define IDM_DETAIL_REFRESH 57005
#define IDM_DETAIL_UNDO 48879
#define IDM_DETAIL_REDO 48815
#define IDM_DETAIL_COPY_LIST 65280
#define IDM_DETAIL_TREND 65296
// System-menu command of an opponent-profile table.
#define IDM_PROFILES_REFRESH 60928
// The opponent-profile table (117): the search box and the count of the names
// it shows above list 5003.
#define IDD_OPPONENT_TABLE 117
#define IDE_OPPONENT_SEARCH 5050
#define IDC_OPPONENT_COUNT 5051
#define IDC_OPPONENT_SEARCH_LABEL 5090
// An opponent's page (118): the period, the totals, the matrix of own and
// opponent characters, the history and trend buttons and the note.
#define IDD_OPPONENT_PAGE 118
#define IDC_PAGE_TOTALS 5052
#define IDL_PAGE_PERIOD 5053
#define IDC_PAGE_MATRIX 5054
#define IDB_PAGE_HISTORY 5055
#define IDB_PAGE_TREND 5056
#define IDE_PAGE_NOTE 5057
#define IDC_PAGE_NOTE_LABEL 5058
#define IDC_PAGE_HISTORY_LIST 5059
#define IDC_PAGE_PERIOD_LABEL 5091
// The history row's context menu.
#define IDM_HISTORY_OPPONENT_PAGE 0xEE30
// System-menu commands of an opponent's page.
#define IDM_PAGE_COPY_IMAGE 0xEE40
#define IDM_PAGE_SAVE_IMAGE 0xEE50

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
// The labels after the day pickers, set in the chosen language.
#define IDC_FIRST_DAY_LABEL 5120
#define IDC_LAST_DAY_LABEL 5121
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
#define IDC_OWN_SIDE_GROUP 5122
#define IDC_OPPONENT_SIDE_GROUP 5123
#define IDC_PERIOD_GROUP 5124
#define IDC_MAX_COUNT_UNIT 5125
// History window.
#define IDC_HISTORY_LIST 5032
// System-menu commands of a history window.
#define IDM_HISTORY_SAVE_CSV 0xEE10
#define IDM_HISTORY_COPY_TEXT 0xEE20

// ---- shortcut editor and entry dialog (112, 113) ---------------------------
#define IDD_SHORTCUT_EDITOR 112
#define IDD_SHORTCUT_ENTRY 113
// Shortcut editor
#define IDL_SHORTCUTS 5002
#define IDB_SHORTCUT_DELETE 5029
#define IDB_SHORTCUT_EDIT 5030
#define IDB_SHORTCUT_ADD 5031
// The display window's commands of the shortcut keys: entry n sends
// IDM_FIRST_SHORTCUT + n (32 entries at most).
#define IDM_FIRST_SHORTCUT 50000
// Entry dialog
#define IDC_SHORTCUT_HOTKEY 5020
#define IDE_SHORTCUT_PATH 5021
#define IDB_SHORTCUT_BROWSE 5022
// The entry dialog's two labels.
#define IDC_SHORTCUT_KEY_LABEL 5033
#define IDC_SHORTCUT_PATH_LABEL 5034

// ---- win-rate trend window (116) ---------------------------------------------
#define IDD_TREND 116
#define IDL_TREND_OWN 5040
#define IDL_TREND_OPPONENT 5041
#define IDL_TREND_WIDTH 5042
#define IDB_TREND_COPY 5043
#define IDB_TREND_SAVE 5044
#define IDC_TREND_PLOT 5045
#define IDC_TREND_FIGURES 5046
#define IDC_TREND_HELP 5047
// The labels of the three lists.
#define IDC_TREND_OWN_LABEL 5048
#define IDC_TREND_OPPONENT_LABEL 5049
#define IDC_TREND_WIDTH_LABEL 5039

// ---- import preview, import progress, backup list (130, 131, 132) ------------
#define IDD_IMPORT_PREVIEW 130
#define IDD_IMPORT_PROGRESS 131
#define IDD_BACKUP_LIST 132
#define IDC_IMPORT_SUMMARY 5100
#define IDL_IMPORT_ROWS 5101
#define IDX_IMPORT_CONFLICTS 5102
#define IDC_IMPORT_BAR 5103
#define IDC_IMPORT_STEP 5104
#define IDC_IMPORT_LIST_TITLE 5105
#define IDL_BACKUPS 5106
#define IDC_BACKUP_EXPLANATION 5107

// Every key of lmv.ini, in one place. Each window or service reads its keys
// when it starts and writes them when it ends; nothing is cached in between.
//
// [General]
//   Profile  text (1024)  empty = Default.db beside the program
//                         read at main window creation, written at its destruction
//   Mode     int          0: 0 Standard (dialog 101), 1 Q-SR (102), 2 Q-IB (108);
//                         any other value makes start-up fail
//   tcgLimit int          0: consecutive-match limiter, non-zero on; written as 1/0
//   Language text        absent: the user's Windows display language (Japanese -> ja,
//                         any other -> en), written at main window destruction;
//                         "ja" or "en" (any case), read before any window is made,
//                         written at once by the tray menu's Language / 言語
// [Gxxxxo]
//   Shacho   text (7)     empty; the CSV match log is on when it equals "Piyo"
//                         ignoring case; never written (set by hand)
// [Shortcut]
//   Key0..Key31   int     0: low 16 bits, low byte virtual key, high byte modifiers
//   Path0..Path31 text    empty: database path of the entry
//                         reading stops at the first zero key or empty path;
//                         writing writes every entry and deletes Key<n>/Path<n>
//                         after the last
// [DefaultDlg.Tab.Arrangement]
//   0..15    int          the key's own number: content of tab n (0 all, 1..15
//                         character id + 1; clamped to 0..15); written per tab
// [DefaultDlg.Trackrecord]
//   DirLeft  int          1: non-zero own-character view, 0 opponent view; never written
// [DefaultDlg.Display] and [QIBDlg.Display]
//   X, Y     int          kNoPosition: window moved only when both differ from it
//                         ([QIBDlg.Display] also keeps Width, Height, Column0..5 as below)
// [TrendDlg.Display]
//   X, Y     int          kNoPosition: as above, for every trend window opened
//   Width, Height int     kNoPosition: the window's size, used only when both are present
//   N        int          30: width of the rolling rate, 30, 50 or 100 (others read as 30)
//                         all written when a trend window is destroyed
// [OpponentProfileDlg.Display], [HistoryDlg.Display], [OpponentPageDlg.Display]
// and [DetailDlg.Display]
//   X, Y, Width, Height int  kNoPosition: place and size of the last opponent table /
//                         history window, the size used only when both are present
//   Column0..ColumnN int  the list's column widths in pixels (0..4000)
//                         all written when such a window is destroyed
#pragma once

#define INI_GENERAL "General"
#define INI_PROFILE "Profile"
#define INI_MODE "Mode"
#define INI_TCGLIMIT "tcgLimit"
#define INI_LANGUAGE "Language"
#define INI_CSV_SECTION "Gxxxxo"
#define INI_CSV_KEY "Shacho"
#define INI_SHORTCUT "Shortcut"
#define INI_TAB_ARRANGEMENT "DefaultDlg.Tab.Arrangement"
#define INI_DEFAULT_TRACKRECORD "DefaultDlg.Trackrecord"
#define INI_DIRLEFT "DirLeft"
#define INI_DEFAULT_DISPLAY "DefaultDlg.Display"
#define INI_QIB_DISPLAY "QIBDlg.Display"
#define INI_X "X"
#define INI_Y "Y"
#define INI_TREND_DISPLAY "TrendDlg.Display"
#define INI_WIDTH "Width"
#define INI_HEIGHT "Height"
// The DPI the sizes beside it were saved at, so that a window opened at
// another DPI scales them (absent: 96, as every size saved before).
#define INI_DPI "Dpi"
#define INI_TREND_N "N"
// [Backup]: the daily copies of the database (Enabled=0 stops them) and how
// many of them are kept.
#define INI_BACKUP "Backup"
#define INI_BACKUP_ENABLED "Enabled"
#define INI_BACKUP_KEEP_DAILY "KeepDaily"
#define INI_BACKUP_KEEP_WEEKLY "KeepWeekly"

// Stored for "no saved position".
const int kNoPosition = static_cast<int>(0x80000000u);

// Buffer sizes the readers use.
const DWORD kPathBufferSize = 1025;
const DWORD kShachoBufferSize = 8;

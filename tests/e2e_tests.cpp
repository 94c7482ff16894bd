// The road of a match as a user lives it, from a first start without any
// settings to a second day with the CSV log and shortcut keys set by hand:
// Lumbreval.exe and the simulated game run as two processes, and every
// outcome is read from outside the program: rows of the database file read
// with SQLite on its own, the counts of the visible window, the pixels of
// the tray icon, the CSV files and lmv.ini.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>


#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/match_record.h"
#include "res/resource.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_game.h"
#include "tests/support/test_support.h"

using testing_support::AnswerFileDialog;
using testing_support::ItemText;
using testing_support::WindowText;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::SimGame;
using testing_support::TempDir;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

namespace {

const char kTitle[] = "Lumbreval Rev.1008 Test 勝手に改造Ver - ";
const UINT kGameEventMessage = 0x800A;
const UINT kOpenProfileCommand = 57059;
const BYTE kShortcutKey = VK_F7;

long long LocalTicksNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME ticks;
    SystemTimeToFileTime(&now, &ticks);
    return (static_cast<long long>(ticks.dwHighDateTime) << 32) | ticks.dwLowDateTime;
}

struct Row {
    long long timestamp;
    std::string p1name;
    int p1id, p1win;
    std::string p2name;
    int p2id, p2win;
};

// A row the test expects, with the clock readings before the match began
// and after the window showed it.
struct Expected {
    Row row;
    long long after, before;
};

// Every row of trackrecord, oldest first, read without the program's store.
bool ReadRows(const std::string& path, std::vector<Row>* rows) {
    std::vector<testing_support::StoredRow> stored;
    bool ok = testing_support::ReadRowsElsewhere(path, &stored);
    rows->clear();
    for (const testing_support::StoredRow& r : stored) {
        rows->push_back({r.timestamp, r.p1name, r.p1id, r.p1win, r.p2name, r.p2id, r.p2win});
    }
    return ok;
}

void ExpectRows(const std::string& path, const std::vector<Expected>& expected) {
    std::vector<Row> rows;
    ASSERT_TRUE(ReadRows(path, &rows)) << path;
    ASSERT_EQ(rows.size(), expected.size()) << path;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& got = rows[i];
        const Row& want = expected[i].row;
        SCOPED_TRACE(path + " row " + std::to_string(i));
        EXPECT_EQ(got.p1name, want.p1name);
        EXPECT_EQ(got.p1id, want.p1id);
        EXPECT_EQ(got.p1win, want.p1win);
        EXPECT_EQ(got.p2name, want.p2name);
        EXPECT_EQ(got.p2id, want.p2id);
        EXPECT_EQ(got.p2win, want.p2win);
        // Local ticks of the moment of capture, to the millisecond.
        EXPECT_GE(got.timestamp, expected[i].after);
        EXPECT_LE(got.timestamp, expected[i].before);
        EXPECT_EQ(got.timestamp % 10000, 0);
    }
}

int SlotOf(int character) {
    for (int slot = 0; slot < kCharacterCount; ++slot) {
        if (kSlotToCharacter[slot] == character) return slot;
    }
    return -1;
}

// The standard window's 全体 tab in the own view: one row per own
// character, wins and losses summed over the opponents; empty when every
// cell shows what the rows make, else the first difference.
std::string DisplayDifference(HWND display, const std::vector<Expected>& rows) {
    std::map<int, std::pair<int, int>> counts;
    int won = 0, lost = 0;
    for (const Expected& e : rows) {
        counts[e.row.p1id].first += e.row.p1win / 2;
        counts[e.row.p1id].second += e.row.p2win / 2;
        won += e.row.p1win / 2;
        lost += e.row.p2win / 2;
    }
    struct Cell {
        int id;
        int count;
    };
    std::vector<Cell> cells = {{IDC_TOTAL_WON, won}, {IDC_TOTAL_LOST, lost}};
    for (int c = 0; c < kCharacterCount; ++c) {
        int cell = IDC_FIRST_CELL + 2 * SlotOf(c);
        cells.push_back({cell, counts[c].first});
        cells.push_back({cell + 1, counts[c].second});
    }
    for (const Cell& cell : cells) {
        std::string shown = ItemText(display, cell.id);
        if (shown != std::to_string(cell.count)) {
            return "cell " + std::to_string(cell.id) + " shows '" + shown + "', not " + std::to_string(cell.count);
        }
    }
    return "";
}

bool DisplayShows(HWND display, const std::vector<Expected>& rows) {
    return WaitFor([&] { return DisplayDifference(display, rows).empty(); }, 10000);
}

// Accent pixels of the icons in Wine's stand-alone tray window, read from
// the screen: the icons are the same dark shape with a red accent (no game)
// or a green one (game attached).
struct TrayPixels {
    bool found;
    int red, green;
};

TrayPixels ReadTray() {
    TrayPixels pixels = {false, 0, 0};
    HWND tray = FindWindowA(nullptr, "Wine System Tray");
    if (!tray || !IsWindowVisible(tray)) return pixels;
    RECT client;
    GetClientRect(tray, &client);
    POINT origin = {0, 0};
    ClientToScreen(tray, &origin);
    int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY)) {
        pixels.found = true;
        const BYTE* p = static_cast<const BYTE*>(bits);
        for (int i = 0; i < width * height; ++i, p += 4) {
            int b = p[0], g = p[1], r = p[2];
            if (r > 150 && g < 90 && b < 90) ++pixels.red;
            if (g > 130 && r < 90 && b < 110) ++pixels.green;
        }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The tray shows this program's icon without a game: red accent only.
bool TrayShowsNoGame(int* red) {
    return WaitFor([&] {
        TrayPixels p = ReadTray();
        *red = p.red;
        return p.found && p.red > 0 && p.green == 0;
    }, 10000);
}

// Attached: the red ring of this program's icon became a green disc, which
// covers more pixels than the ring did (the states differ in shape too).
bool TrayShowsGame(int redWithoutGame) {
    return WaitFor([&] {
        TrayPixels p = ReadTray();
        return p.found && p.red == 0 && p.green > redWithoutGame;
    }, 10000);
}

std::string Date(const SYSTEMTIME& t) {
    char text[16];
    wsprintfA(text, "%04d%02d%02d", t.wYear, t.wMonth, t.wDay);
    return text;
}

std::string ClockText(const SYSTEMTIME& t) {
    char text[16];
    wsprintfA(text, "%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
    return text;
}

// One line of the log split at its commas; the names hold none here.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(field);
    return fields;
}

// A match the user plays in the game; recorded or not, what the program is
// to store for it.
struct Match {
    const char* name;
    std::string command;
    bool recorded;
    Row row;
};

// Plays matches in the game beside one running program and keeps what each
// database file is to hold.
class Session {
public:
    Session(RunningProgram& program, SimGame& game) : program_(program), game_(game) {}

    // A recorded match is over for the user when the window shows it; one
    // that is not recorded leaves nothing to see, so its end is given to the
    // program once more by hand and a tray command posted behind it shows
    // when that has been handled: an end announced again records nothing.
    // The watcher's own announcement may come after that command; a row it
    // wrongly made would be found by the next recorded match's checks.
    void Play(const Match& m, const std::string& database) {
        SCOPED_TRACE(m.name);
        HWND display = program_.DisplayWindow();
        Expected e = {m.row, LocalTicksNow(), 0};
        SYSTEMTIME start;
        GetLocalTime(&start);
        ASSERT_TRUE(game_.Send(m.command));
        std::vector<Expected>& rows = files_[database];
        if (m.recorded) {
            rows.push_back(e);
            EXPECT_TRUE(DisplayShows(display, rows)) << DisplayDifference(display, rows);
            rows.back().before = LocalTicksNow();
            GetLocalTime(&logged_);
            loggedStart_ = start;
        } else {
            SendMessageA(display, WM_SYSCOMMAND, SC_CLOSE, 0);
            PostMessageA(program_.main(), kGameEventMessage, MAKEWPARAM(1, 2), 4);
            PostMessageA(program_.main(), WM_COMMAND, 40003, 0);
            ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(display) != FALSE; }, 10000));
            EXPECT_EQ(DisplayDifference(display, rows), "");
        }
        ExpectRows(database, rows);
    }

    std::vector<Expected>& Rows(const std::string& database) { return files_[database]; }
    // The clock around the last recorded match: its CSV line is written in between.
    const SYSTEMTIME& LastStart() const { return loggedStart_; }
    const SYSTEMTIME& LastShown() const { return logged_; }

private:
    RunningProgram& program_;
    SimGame& game_;
    std::map<std::string, std::vector<Expected>> files_;
    SYSTEMTIME loggedStart_ = {}, logged_ = {};
};

void ExpectCsvLine(const std::string& file, const Row& row, const SYSTEMTIME& start, const SYSTEMTIME& shown) {
    std::string bytes = ReadFileBytes(file);
    SCOPED_TRACE(file);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_EQ(bytes.find("\r\n"), bytes.size() - 2) << "one line per match, one match here";
    std::vector<std::string> f = Fields(bytes.substr(0, bytes.size() - 2));
    ASSERT_EQ(f.size(), 7u) << bytes;
    std::string first = "\"" + ClockText(start) + "\"", last = "\"" + ClockText(shown) + "\"";
    EXPECT_EQ(f[0].size(), 10u);
    if (Date(start) == Date(shown)) {
        EXPECT_GE(f[0], first);
        EXPECT_LE(f[0], last);
    }
    EXPECT_EQ(f[1], "\"" + row.p1name + "\"");
    EXPECT_EQ(f[2], std::to_string(row.p1id));
    EXPECT_EQ(f[3], std::to_string(row.p1win));
    EXPECT_EQ(f[4], "\"" + row.p2name + "\"");
    EXPECT_EQ(f[5], std::to_string(row.p2id));
    EXPECT_EQ(f[6], std::to_string(row.p2win));
}

std::string LogFile(const TempDir& dir, const char* database, const SYSTEMTIME& day) {
    return dir.File(std::string("Log\\") + database + "\\" + Date(day) + ".csv");
}

bool Foreground(HWND window) {
    return WaitFor([&] { return GetForegroundWindow() == window; }, 10000);
}

void MoveWindowTo(HWND window, int x, int y) {
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Sends a tab-control message whose lParam points to a structure, through a
// copy of it in the program's own process; the structure comes back in *data.
template <typename T>
bool SendWithBuffer(HWND tabs, UINT message, WPARAM wParam, T* data) {
    DWORD pid = 0;
    GetWindowThreadProcessId(tabs, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return false;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(T), MEM_COMMIT, PAGE_READWRITE);
    bool ok = remote && WriteProcessMemory(process, remote, data, sizeof(T), nullptr) &&
              SendMessageA(tabs, message, wParam, reinterpret_cast<LPARAM>(remote)) &&
              ReadProcessMemory(process, remote, data, sizeof(T), nullptr);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return ok;
}

// What tab n shows: 0 for all characters, else CharacterId + 1; -1 when unreadable.
int TabValueAt(HWND tabs, int n) {
    TCITEMA item = {};
    item.mask = TCIF_PARAM;
    return SendWithBuffer(tabs, TCM_GETITEMA, n, &item) ? static_cast<int>(item.lParam) : -1;
}

bool TabCentre(HWND tabs, int n, POINT* centre) {
    RECT rect = {};
    bool ok = SendWithBuffer(tabs, TCM_GETITEMRECT, n, &rect);
    centre->x = (rect.left + rect.right) / 2;
    centre->y = (rect.top + rect.bottom) / 2;
    return ok && ClientToScreen(tabs, centre);
}

void MouseTo(const POINT& at) {
    SetCursorPos(at.x, at.y);
    mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
}

HWND CaptureOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndCapture : nullptr;
}

// Drags tab `from` onto tab `to` with the real mouse, one step at a time:
// mouse moves not yet taken are merged into one.
bool DragTab(HWND display, int from, int to) {
    HWND tabs = GetDlgItem(display, IDC_TABS);
    POINT source, target;
    if (!TabCentre(tabs, from, &source) || !TabCentre(tabs, to, &target)) return false;
    MouseTo(source);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    if (!WaitFor([&] { return SendMessageA(tabs, TCM_GETCURSEL, 0, 0) == from; }, 10000)) return false;
    MouseTo({source.x + 2, source.y});
    if (!WaitFor([&] { return CaptureOf(tabs) == tabs; }, 10000)) return false;
    MouseTo(target);
    bool moved = WaitFor([&] { return TabValueAt(tabs, to) == from; }, 10000);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    return WaitFor([&] { return CaptureOf(tabs) == nullptr; }, 10000) && moved;
}

// Tab 1 (the first character) dragged onto tab 3: the tabs between move up.
const int kDraggedArrangement[16] = {0, 2, 3, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

void ExpectDraggedTabArrangement(const std::string& ini) {
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(ReadIni(ini, "DefaultDlg.Tab.Arrangement", std::to_string(n).c_str()),
                  std::to_string(kDraggedArrangement[n]))
            << "tab " << n;
    }
    EXPECT_EQ(ReadIni(ini, "DefaultDlg.Tab.Arrangement", "16"), "<absent>");
}

}  // namespace

TEST(EndToEndTest, AUsersMatchesFromTheFirstStartToASecondDayWithLogAndShortcuts) {
    TempDir dir;
    const std::string defaultDb = dir.File("Default.db");
    const std::string secondDb = dir.File("Second.db");
    const std::string thirdDb = dir.File("Third.db");
    const std::string title = SimGame::UniqueTitle();
    const std::string gameArguments = "--title \"" + title + "\"";
    const std::string me = "霊夢使い";
    ASSERT_TRUE(SimGame::PointProgramAt(dir.path(), title));

    // ---- First day: no lmv.ini at all.
    {
        RunningProgram program(dir.path());
        ASSERT_FALSE(FileExists(program.Ini()));
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForMainWindow());
        HWND display = program.DisplayWindow();
        EXPECT_EQ(WindowText(display), std::string(kTitle) + "Default");
        SendMessageA(program.main(), WM_COMMAND, 40003, 0);
        ASSERT_TRUE(IsWindowVisible(display));

        int red = 0;
        ASSERT_TRUE(TrayShowsNoGame(&red)) << "no red tray icon seen";
        SimGame game;
        ASSERT_TRUE(game.Start(gameArguments));
        EXPECT_TRUE(TrayShowsGame(red)) << "the icon did not turn green";

        Session session(program, game);
        const std::string esc = SimGame::Escape(me);
        const Match beforeLimiter[] = {
            {"won 2-1", "match comm=4 peer=0x0A00000A lchar=0 rchar=3 lwins=2 rwins=1 lname=" + esc + " rname=Alice",
             true, {0, me, 0, 2, "Alice", 3, 1}},
            {"lost 1-2", "match comm=3 lchar=1 rchar=2 lwins=1 rwins=2 lname=" + esc + " rname=Bob", true,
             {0, me, 1, 1, "Bob", 2, 2}},
            // The local player is the game's right side in mode 5.
            {"mode 5", "match comm=5 peer=0x0B00000B lchar=5 rchar=7 lwins=0 rwins=2 lname=Host rname=" + esc, true,
             {0, me, 7, 2, "Host", 5, 0}},
            {"mode 6", "match comm=6 lchar=14 rchar=13 lwins=2 rwins=0 lname=" + esc + " rname=Watcher", false, {}},
        };
        for (const Match& m : beforeLimiter) session.Play(m, defaultDb);

        SendMessageA(program.main(), WM_COMMAND, 40008, 0);
        const std::string peer = " peer=0x0C00000C lname=" + esc + " rname=Carol";
        const Match withLimiter[] = {
            {"limiter 1", "match comm=4 lchar=8 rchar=9 lwins=2 rwins=0" + peer, true, {0, me, 8, 2, "Carol", 9, 0}},
            {"limiter 2", "match comm=4 lchar=8 rchar=9 lwins=0 rwins=2" + peer, true, {0, me, 8, 0, "Carol", 9, 2}},
            {"limiter 3", "match comm=4 lchar=8 rchar=9 lwins=2 rwins=1" + peer, true, {0, me, 8, 2, "Carol", 9, 1}},
            {"limiter 4", "match comm=4 lchar=8 rchar=11 lwins=2 rwins=0" + peer, false, {}},
            {"another peer", "match comm=4 peer=0x0D00000D lchar=10 rchar=8 lwins=2 rwins=1 lname=" + esc +
                                 " rname=Dave",
             true, {0, me, 10, 2, "Dave", 8, 1}},
        };
        for (const Match& m : withLimiter) session.Play(m, defaultDb);

        ASSERT_TRUE(game.Quit());
        EXPECT_TRUE(TrayShowsNoGame(&red)) << "the icon did not turn red again";
        MoveWindowTo(display, 40, 50);
        // Where the foreground goes when the game's window closes is the
        // system's choice; the user brings the window forward from the tray.
        PostMessageA(program.main(), WM_COMMAND, 40003, 0);
        ASSERT_TRUE(Foreground(display));
        ASSERT_TRUE(DragTab(display, 1, 3));
        EXPECT_EQ(program.Quit(), 0u);

        const std::string ini = program.Ini();
        // Files of the program's folder are kept relative to it.
        EXPECT_EQ(ReadIni(ini, "General", "Profile"), "Default.db");
        EXPECT_EQ(ReadIni(ini, "General", "Mode"), "0");
        EXPECT_EQ(ReadIni(ini, "General", "tcgLimit"), "1");
        EXPECT_EQ(ReadIni(ini, "Shortcut", "Key0"), "<absent>");
        EXPECT_EQ(ReadIni(ini, "DefaultDlg.Display", "X"), "40");
        EXPECT_EQ(ReadIni(ini, "DefaultDlg.Display", "Y"), "50");
        ExpectDraggedTabArrangement(ini);
        ExpectRows(defaultDb, session.Rows(defaultDb));
        EXPECT_FALSE(FileExists(dir.File("Log"))) << "no CSV log unless switched on";

        // ---- Second day: the CSV log and one shortcut key set by hand.
        const std::string iniPath = program.Ini();
        ASSERT_TRUE(WritePrivateProfileStringA("Gxxxxo", "Shacho", "Piyo", iniPath.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringA("Shortcut", "Key0", std::to_string(kShortcutKey).c_str(),
                                               iniPath.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringA("Shortcut", "Path0", secondDb.c_str(), iniPath.c_str()));

        RunningProgram again(dir.path());
        ASSERT_TRUE(again.Start());
        ASSERT_TRUE(again.WaitForMainWindow());
        display = again.DisplayWindow();
        RECT placed;
        GetWindowRect(display, &placed);
        EXPECT_EQ(placed.left, 40);
        EXPECT_EQ(placed.top, 50);
        SendMessageA(again.main(), WM_COMMAND, 40003, 0);
        std::vector<Expected> firstDay = session.Rows(defaultDb);
        EXPECT_TRUE(DisplayShows(display, firstDay)) << "yesterday's counts: " << DisplayDifference(display, firstDay);

        SimGame nextGame;
        ASSERT_TRUE(TrayShowsNoGame(&red));
        ASSERT_TRUE(nextGame.Start(gameArguments));
        EXPECT_TRUE(TrayShowsGame(red));
        Session day(again, nextGame);
        day.Rows(defaultDb) = firstDay;

        day.Play({"logged", "match comm=3 lchar=2 rchar=4 lwins=2 rwins=0 lname=" + esc + " rname=Eve", true,
                  {0, me, 2, 2, "Eve", 4, 0}},
                 defaultDb);
        ExpectCsvLine(LogFile(dir, "Default", day.LastShown()), day.Rows(defaultDb).back().row, day.LastStart(),
                      day.LastShown());

        // The key pressed for real while the display window has the focus.
        ASSERT_TRUE(Foreground(display)) << "the display window never came to the front";
        keybd_event(kShortcutKey, 0, 0, 0);
        keybd_event(kShortcutKey, 0, KEYEVENTF_KEYUP, 0);
        EXPECT_TRUE(WaitFor([&] { return WindowText(display) == std::string(kTitle) + "Second"; }, 10000))
            << WindowText(display);
        EXPECT_TRUE(DisplayShows(display, {})) << "the new file's counts: " << DisplayDifference(display, {});
        day.Play({"after the key", "match comm=3 lchar=11 rchar=12 lwins=0 rwins=2 lname=" + esc + " rname=Frank",
                  true, {0, me, 11, 0, "Frank", 12, 2}},
                 secondDb);
        ExpectCsvLine(LogFile(dir, "Second", day.LastShown()), day.Rows(secondDb).back().row, day.LastStart(),
                      day.LastShown());
        ExpectRows(defaultDb, day.Rows(defaultDb));

        // プロファイルを読み込む from the display window's own menu.
        PostMessageA(display, WM_SYSCOMMAND, kOpenProfileCommand, 0);
        HWND fileDialog = again.WaitForOwnedBox();
        ASSERT_TRUE(fileDialog) << "no open-file dialog";
        AnswerFileDialog(fileDialog, thirdDb);
        HWND question = WaitForBoxOwnedBy(fileDialog);
        ASSERT_TRUE(question) << "no question before a new file is made";
        PostMessageA(question, WM_COMMAND, IDYES, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(fileDialog); }, 10000));
        EXPECT_TRUE(WaitFor([&] { return WindowText(display) == std::string(kTitle) + "Third"; }, 10000))
            << WindowText(display);
        day.Play({"after the dialog", "match comm=5 peer=0x0E00000E lchar=12 rchar=14 lwins=1 rwins=2 lname=Gina rname=" +
                                          esc,
                  true, {0, me, 14, 2, "Gina", 12, 1}},
                 thirdDb);
        ExpectCsvLine(LogFile(dir, "Third", day.LastShown()), day.Rows(thirdDb).back().row, day.LastStart(),
                      day.LastShown());
        ExpectRows(defaultDb, day.Rows(defaultDb));
        ExpectRows(secondDb, day.Rows(secondDb));

        SendMessageA(again.main(), WM_COMMAND, 40008, 0);
        ASSERT_TRUE(nextGame.Quit());
        EXPECT_TRUE(TrayShowsNoGame(&red));
        MoveWindowTo(display, 60, 70);
        SendMessageA(again.main(), WM_COMMAND, 41001, 0);
        EXPECT_EQ(again.Quit(), 0u);

        EXPECT_EQ(ReadIni(ini, "General", "Profile"), "Third.db");
        EXPECT_EQ(ReadIni(ini, "General", "Mode"), "1");
        EXPECT_EQ(ReadIni(ini, "General", "tcgLimit"), "0");
        EXPECT_EQ(ReadIni(ini, "Shortcut", "Key0"), std::to_string(kShortcutKey));
        EXPECT_EQ(ReadIni(ini, "Shortcut", "Path0"), "Second.db");
        EXPECT_EQ(ReadIni(ini, "Shortcut", "Key1"), "<absent>");
        EXPECT_EQ(ReadIni(ini, "Shortcut", "Path1"), "<absent>");
        EXPECT_EQ(ReadIni(ini, "Gxxxxo", "Shacho"), "Piyo") << "set by hand, never written";
        EXPECT_EQ(ReadIni(ini, "DefaultDlg.Display", "X"), "60");
        EXPECT_EQ(ReadIni(ini, "DefaultDlg.Display", "Y"), "70");
        // Read back at the second start and kept through the switch to Q-SR.
        ExpectDraggedTabArrangement(ini);
    }
}

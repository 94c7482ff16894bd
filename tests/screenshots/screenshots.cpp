// Takes the README's screenshots from the real program: it starts
// Lumbreval.exe (a copy in a folder of its own, on a fixture history), opens
// each window as a user would, and saves each window's pixels as a BMP.
// Run inside a Wine desktop, so that the windows have their title bars:
//
//   wine explorer /desktop=Shots,1024x768 screenshots.exe OUTDIR
#include <windows.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "app/static_objects.h"
#include "base/texts.h"
#include "res/resource.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/running_program.h"
#include "tests/support/test_support.h"

using testing_support::AnswerFileDialog;
using testing_support::BuildHistory;
using testing_support::FixtureRow;
using testing_support::TempDir;
using testing_support::WaitFor;
using testing_support::WriteFileBytes;

namespace {

// Drives the program from outside with window messages and copies what appears on the screen into
// BMP files. A shot follows one path: a command is posted, the new window is looked up by process,
// owner and sometimes caption, then it is raised, given time to paint in Settle and written by
// SaveWindow. main goes through the display modes in turn and hands each display window to the
// next ShowDisplay call, which waits for a different one. The order matters, because windows left
// open stay on the screen and among their owner's windows.
const UINT kShowDisplay = 40003;
const UINT kModeQsr = 41001;
const UINT kModeQib = 41002;
const UINT kQibHistory = 0xE001;
// The same control id finds the list in the Q-IB window and in the opponent table.
const int kQibList = 5003;

// Copies the window's rectangle from the screen, title bar included, so whatever covers the window
// ends up in the picture. Callers therefore raise the window and let it settle first. The result
// tells only whether the file was written.
bool SaveWindow(HWND window, const std::string& file) {
    RECT r;
    GetWindowRect(window, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A positive height makes the rows run bottom-up, the order a BMP file uses too, so the bits
    // can be written as they are.
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    // BMP rows are padded to a multiple of 4 bytes: a width of 101 takes 303 bytes, rounded up to
    // 304.
    DWORD stride = ((w * 3 + 3) / 4) * 4;
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;
    // At 24 bits there is no colour table, so the pixels follow the two headers directly, at 14 +
    // 40 = 54 bytes.
    header.bfOffBits = sizeof header + sizeof info.bmiHeader;
    header.bfSize = header.bfOffBits + stride * h;
    std::string bytes(reinterpret_cast<char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<char*>(&info.bmiHeader), sizeof info.bmiHeader);
    // The bits belong to the bitmap, so they are copied before DeleteObject frees them.
    bytes.append(static_cast<char*>(bits), stride * h);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    bool ok = WriteFileBytes(file, bytes);
    printf("%s %s (%dx%d)\n", ok ? "saved" : "could not save", file.c_str(), w, h);
    return ok;
}

// Lets the window finish painting before its pixels are read.
void Settle(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    DWORD_PTR answer;
    // The window's thread has to handle this message before the call returns, so work it is busy
    // with comes first. A hung window holds the run up for 5 seconds at most.
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
    Sleep(400);
}

// What CollectOwned looks for (pid and owner) and, in found, every match of one enumeration.
struct OwnedSearch {
    DWORD pid;
    HWND owner;
    std::vector<HWND> found;
};

// EnumWindows passes each top-level window here. Hidden windows are skipped, so a dialog that
// exists but is not shown yet does not count. TRUE keeps the enumeration going, so all matches are
// gathered.
BOOL CALLBACK CollectOwned(HWND window, LPARAM p) {
    auto* s = reinterpret_cast<OwnedSearch*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == s->pid && GetWindow(window, GW_OWNER) == s->owner && IsWindowVisible(window)) s->found.push_back(window);
    return TRUE;
}

// Polls for a visible window of the owner other than except, and returns null if none turns up in
// time. With several matches the last one enumerated wins, so callers need the owner to have no
// other window open, or have to name it in except.
HWND WaitForOwned(DWORD pid, HWND owner, HWND except = nullptr) {
    HWND result = nullptr;
    WaitFor(
        [&] {
            // A fresh search for each poll, so matches do not pile up from one round to the next.
            OwnedSearch s = {pid, owner, {}};
            EnumWindows(CollectOwned, reinterpret_cast<LPARAM>(&s));
            for (HWND w : s.found) {
                if (w != except) result = w;
            }
            return result != nullptr;
        },
        20000);
    return result;
}

// After a mode change the old display window may still be reported for a while, so the wait goes
// on until the handle differs from previous. For the first window previous is null and any display
// will do. The show command is posted only after that, and the window is then moved to a fixed
// place with its size kept.
HWND ShowDisplay(RunningProgram& program, HWND previous) {
    HWND display = nullptr;
    WaitFor(
        [&] {
            display = program.DisplayWindow();
            return display != nullptr && display != previous;
        },
        20000);
    PostMessageA(program.main(), WM_COMMAND, kShowDisplay, 0);
    WaitFor([&] { return IsWindowVisible(display) != FALSE; }, 20000);
    SetWindowPos(display, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    Settle(display);
    return display;
}

// The owned window of the caption, once it is shown.
HWND WaitForOwnedTitled(DWORD pid, HWND owner, const char* title) {
    HWND result = nullptr;
    WaitFor(
        [&] {
            OwnedSearch s = {pid, owner, {}};
            EnumWindows(CollectOwned, reinterpret_cast<LPARAM>(&s));
            for (HWND w : s.found) {
                char text[256] = "";
                GetWindowTextA(w, text, sizeof text);
                if (std::string(text) == title) result = w;
            }
            return result != nullptr;
        },
        20000);
    return result;
}

// The opponent table, narrowed as a user would type into its search box.
// The opponent page's caption up to the name.
std::string PagePrefix() {
    std::string caption = Text(kTextOppPageCaption);
    // If the caption had no %s, find would give npos and the whole caption would be the prefix.
    return caption.substr(0, caption.find("%s"));
}

// The table and the page it opens are both owned by the Q-IB window, so they are told apart by
// their captions. True means that both pictures were saved.
bool SaveOpponentTable(RunningProgram& program, HWND qib, const std::string& file) {
    PostMessageA(qib, WM_SYSCOMMAND, IDM_QIB_OPPONENT_TABLE, 0);
    HWND table = WaitForOwnedTitled(program.pid(), qib, Text(kTextOppTableCaption));
    if (!table) {
        printf("no opponent table appeared\n");
        return false;
    }
    SetDlgItemTextA(table, IDE_OPPONENT_SEARCH, "1");
    SetWindowPos(table, HWND_TOP, 100, 40, 0, 0, SWP_NOSIZE);
    Settle(table);
    bool ok = SaveWindow(table, file);
    // Enter on the top name opens its page.
    HWND list = GetDlgItem(table, kQibList);
    // Sent, not posted, so the list has handled the key before the table gets IDOK.
    SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(table, WM_COMMAND, IDOK, 0);
    char name[64] = "";
    HWND page = nullptr;
    WaitFor(
        [&] {
            OwnedSearch s = {program.pid(), qib, {}};
            EnumWindows(CollectOwned, reinterpret_cast<LPARAM>(&s));
            for (HWND w : s.found) {
                GetWindowTextA(w, name, sizeof name);
                // The caption goes on with the opponent's name, so only its beginning is compared.
                if (std::string(name).rfind(PagePrefix(), 0) == 0) page = w;
            }
            return page != nullptr;
        },
        20000);
    if (page) {
        SetWindowPos(page, HWND_TOP, 160, 60, 0, 0, SWP_NOSIZE);
        Settle(page);
        // Cuts off the four characters of ".bmp": opponents.bmp gives opponents_page.bmp.
        ok = SaveWindow(page, file.substr(0, file.size() - 4) + "_page.bmp") && ok;
        PostMessageA(page, WM_CLOSE, 0, 0);
    } else {
        printf("no opponent page appeared\n");
        ok = false;
    }
    PostMessageA(table, WM_CLOSE, 0, 0);
    return ok;
}

// The trend window of the standard window, narrowed to the first own
// character as a user would choose it from the list.
bool SaveTrend(RunningProgram& program, HWND standard, const std::string& file) {
    PostMessageA(standard, WM_SYSCOMMAND, IDM_TREND, 0);
    HWND trend = WaitForOwned(program.pid(), standard);
    if (!trend) {
        printf("no trend window appeared\n");
        return false;
    }
    HWND own = GetDlgItem(trend, IDL_TREND_OWN);
    SendMessageA(own, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL does not notify the parent as a user's choice does, so the notification is sent
    // by hand.
    SendMessageA(trend, WM_COMMAND, MAKEWPARAM(IDL_TREND_OWN, CBN_SELCHANGE), reinterpret_cast<LPARAM>(own));
    // 760 x 480 at 96 DPI, as large at any other.
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // At 144 DPI, for example, this gives 1140 x 720.
    SetWindowPos(trend, HWND_TOP, 60, 60, MulDiv(760, dpi, 96), MulDiv(480, dpi, 96), 0);
    Settle(trend);
    bool ok = SaveWindow(trend, file);
    PostMessageA(trend, WM_CLOSE, 0, 0);
    WaitFor([&] { return !IsWindow(trend); }, 10000);
    return ok;
}

// A dialog opened by a message to its opener, saved, then cancelled.
bool SaveDialog(RunningProgram& program, HWND opener, UINT message, WPARAM command, const char* title,
                const std::string& file) {
    // Posted because a modal dialog would keep a sent message from returning until the dialog
    // closed.
    PostMessageA(opener, message, command, 0);
    HWND dialog = WaitForOwnedTitled(program.pid(), opener, title);
    if (!dialog) {
        printf("no %s appeared\n", title);
        return false;
    }
    SetWindowPos(dialog, HWND_TOP, 80, 60, 0, 0, SWP_NOSIZE);
    Settle(dialog);
    bool ok = SaveWindow(dialog, file);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    // A dialog that is only hidden counts as closed as well, since the owner searches skip hidden
    // windows.
    WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000);
    return ok;
}

struct CaptionSearch {
    DWORD pid;
    HWND owner;
    const char* caption;
    HWND found;
};

// Like CollectOwned, but keeps only a window whose caption equals the wanted one. A window without
// a caption never matches, because GetWindowTextA returns 0 for it.
BOOL CALLBACK FindCaption(HWND window, LPARAM p) {
    auto* s = reinterpret_cast<CaptionSearch*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char text[256] = "";
    if (pid == s->pid && GetWindow(window, GW_OWNER) == s->owner && IsWindowVisible(window) &&
        GetWindowTextA(window, text, sizeof text) && lstrcmpA(text, s->caption) == 0) {
        s->found = window;
    }
    return TRUE;
}

// The caption is needed where the owner may show another window at the same time. Returns null if
// no match turns up in time.
HWND WaitForCaption(DWORD pid, HWND owner, const char* caption) {
    CaptionSearch s = {pid, owner, caption, nullptr};
    WaitFor(
        [&] {
            EnumWindows(FindCaption, reinterpret_cast<LPARAM>(&s));
            return s.found != nullptr;
        },
        20000);
    return s.found;
}

// The preview of an import: another PC's file with a few new matches and one
// at a time the history already holds with other fields.
bool SaveImportPreview(RunningProgram& program, const TempDir& dir, const std::string& db, const std::string& file) {
    std::vector<int64_t> stamps = testing_support::StoredTimestamps(db);
    if (stamps.empty()) return false;
    std::vector<FixtureRow> rows = {{stamps[0], "Player", 5, 2, "laptop rival", 3, 1}};
    // Each of the 12 rows gets a time of its own, counted on from the last stored one. The two
    // values made from i % 3 always add up to 2: i = 1 gives 1 and 1, i = 2 gives 2 and 0, i = 3
    // gives 0 and 2.
    for (int i = 1; i <= 12; ++i) rows.push_back({stamps.back() + i * 600000000LL, "Player", 0, i % 3, "ノートの相手", i % 15, 2 - i % 3});
    std::string other = dir.File("Laptop.db");
    if (!testing_support::WriteFixtureDatabase(other, rows)) return false;
    PostMessageA(program.main(), WM_COMMAND, IDM_IMPORT_DATABASE, 0);
    // Takes any visible window of the main window, so earlier dialogs of that owner must be gone
    // by now; SaveDialog waits for that.
    HWND chooser = WaitForOwned(program.pid(), program.main());
    if (!chooser) {
        printf("no file dialog appeared\n");
        return false;
    }
    AnswerFileDialog(chooser, other);
    // Found by caption, since the file dialog has the same owner and may still be on the screen.
    HWND preview = WaitForCaption(program.pid(), program.main(), Text(kTextImportPreviewCaption));
    if (!preview) {
        printf("no import preview appeared\n");
        return false;
    }
    SetWindowPos(preview, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    Settle(preview);
    bool ok = SaveWindow(preview, file);
    PostMessageA(preview, WM_COMMAND, IDCANCEL, 0);
    WaitFor([&] { return !IsWindow(preview); }, 10000);
    return ok;
}

// The list of the daily copies; the program made today's at its start.
bool SaveBackupList(RunningProgram& program, const TempDir& dir, const std::string& file) {
    SYSTEMTIME today;
    GetLocalTime(&today);
    char name[64];
    wsprintfA(name, "Backup\\Trackrecord-%04d%02d%02d.db", today.wYear, today.wMonth, today.wDay);
    // The list is asked for only once today's copy exists. On 5 March 2026 the file would be
    // Backup\Trackrecord-20260305.db.
    if (!WaitFor([&] { return testing_support::FileExists(dir.File(name)); }, 60000)) {
        printf("no backup copy appeared\n");
        return false;
    }
    PostMessageA(program.main(), WM_COMMAND, IDM_RESTORE_BACKUP, 0);
    HWND list = WaitForCaption(program.pid(), program.main(), Text(kTextBackupCaption));
    if (!list) {
        printf("no backup list appeared\n");
        return false;
    }
    SetWindowPos(list, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    Settle(list);
    bool ok = SaveWindow(list, file);
    PostMessageA(list, WM_COMMAND, IDCANCEL, 0);
    WaitFor([&] { return !IsWindow(list); }, 10000);
    return ok;
}

}  // namespace

// Returns 2 without an output folder, and 1 if the setup or any picture failed.
int main(int argc, char** argv) {
    RunStaticConstructors();
    if (argc < 2) {
        printf("usage: screenshots.exe OUTDIR\n");
        return 2;
    }
    std::string out = argv[1];
    TempDir dir;
    std::string db = dir.File("Trackrecord.db");
    if (!BuildHistory(db, 1500)) return 1;
    // LUMB_LANGUAGE=en takes the English interface's shots.
    char language[8] = "";
    GetEnvironmentVariableA("LUMB_LANGUAGE", language, sizeof language);
    Language chosen = Language::Japanese;
    LanguageFromKey(language, &chosen);
    // Text() in this process supplies the captions searched for, so it has to use the same
    // language as the one written to lmv.ini for the program.
    SetLanguage(chosen);
    WriteFileBytes(dir.File("lmv.ini"), "[General]\r\nProfile=" + db + "\r\nMode=0\r\nLanguage=" +
                                            LanguageKey(chosen) + "\r\n");
    RunningProgram program(dir.path());
    if (!program.Start() || !program.WaitForMainWindow(120000)) return 1;

    bool ok = true;
    HWND standard = ShowDisplay(program, nullptr);
    // The call stands before && ok, so a failed picture does not keep the later ones from being
    // taken.
    ok = SaveWindow(standard, out + "\\standard.bmp") && ok;
    ok = SaveTrend(program, standard, out + "\\trend.bmp") && ok;
    ok = SaveDialog(program, standard, WM_SYSCOMMAND, IDM_PERIOD_CUSTOM, Text(kTextCustomPeriodCaption), out + "\\custom-period.bmp") && ok;

    PostMessageA(program.main(), WM_COMMAND, kModeQsr, 0);
    HWND qsr = ShowDisplay(program, standard);
    ok = SaveWindow(qsr, out + "\\qsr.bmp") && ok;

    PostMessageA(program.main(), WM_COMMAND, kModeQib, 0);
    HWND qib = ShowDisplay(program, qsr);
    ok = SaveWindow(qib, out + "\\qib.bmp") && ok;

    // A double click on the first row opens that character's detail window.
    HWND list = GetDlgItem(qib, kQibList);
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, 0x101F /* LVM_GETHEADER */, 0, 0));
    RECT h = {};
    GetWindowRect(header, &h);
    // A point 20 pixels in from the header's left edge and 6 below its bottom lies in the first
    // row. It is converted because mouse messages carry client coordinates.
    POINT row = {h.left + 20, h.bottom + 6};
    ScreenToClient(list, &row);
    // Windows reports a double click as down, up, double click, up, and the same sequence is
    // posted here.
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.x, row.y));
    PostMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(row.x, row.y));
    PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(row.x, row.y));
    PostMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(row.x, row.y));
    HWND detail = WaitForOwned(program.pid(), qib);
    if (detail) {
        SetWindowPos(detail, HWND_TOP, 120, 80, 0, 0, SWP_NOSIZE);
        Settle(detail);
        ok = SaveWindow(detail, out + "\\detail.bmp") && ok;
        PostMessageA(detail, WM_CLOSE, 0, 0);
    } else {
        printf("no detail window appeared\n");
        ok = false;
    }

    // The history command asks for its filter first; OK lists every match.
    PostMessageA(qib, WM_SYSCOMMAND, kQibHistory, 0);
    // The detail window was only asked to close and may still be visible, so it is excluded by its
    // handle.
    HWND filter = WaitForOwned(program.pid(), qib, detail);
    if (filter) {
        SetWindowPos(filter, HWND_TOP, 80, 60, 0, 0, SWP_NOSIZE);
        Settle(filter);
        ok = SaveWindow(filter, out + "\\history-filter.bmp") && ok;
        PostMessageA(filter, WM_COMMAND, IDOK, 0);
        HWND history = nullptr;
        WaitFor(
            [&] {
                history = WaitForOwned(program.pid(), qib, detail);
                // The filter may stay visible for a moment after OK and be found again, so the
                // wait goes on until another window is found.
                return history != nullptr && history != filter;
            },
            20000);
        if (history && history != filter) {
            SetWindowPos(history, HWND_TOP, 60, 20, 0, 0, SWP_NOSIZE);
            Settle(history);
            ok = SaveWindow(history, out + "\\history.bmp") && ok;
        } else {
            printf("no history window appeared\n");
            ok = false;
        }
    } else {
        printf("no history filter dialog appeared\n");
        ok = false;
    }
    // The history window is left open under the same owner, which is why the table is looked up by
    // its caption.
    ok = SaveOpponentTable(program, qib, out + "\\opponents.bmp") && ok;
    ok = SaveDialog(program, program.main(), WM_COMMAND, IDM_SHORTCUTS, Text(kTextShortcutEditorCaption),
                    out + "\\shortcuts.bmp") && ok;
    ok = SaveImportPreview(program, dir, db, out + "\\import.bmp") && ok;
    ok = SaveBackupList(program, dir, out + "\\backups.bmp") && ok;
    program.Quit();
    return ok ? 0 : 1;
}

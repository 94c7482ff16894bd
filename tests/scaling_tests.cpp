// Every window and dialog of the program at 96, 120, 144 and 192 DPI, in
// each interface language: each text fits the room its control gives it in
// the control's own font, each list column its header and cells, and no two
// controls lie on top of each other. The DPI is the prefix's LogPixels, which a new process reads when
// it starts, so each DPI is measured in a child process of its own; the
// value is put back afterwards.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/program_instance.h"
#include "base/settings.h"
#include "base/texts.h"
#include "res/resource.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "tests/support/own_settings.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/test_support.h"
#include "tests/support/text_fit.h"
#include "ui/browsers/browsers.h"
#include "ui/browsers/custom_period_dialog.h"
#include "ui/qib/opponent_profile_dlg.h"
#include "ui/qib/qib_dlg.h"
#include "ui/shortcuts/shortcut_dialogs.h"
#include "ui/shortcuts/shortcuts.h"
#include "ui/standard/default_dlg.h"
#include "ui/trend/trend_window.h"
#include "tests/support/test_store.h"

using namespace testing_support;

namespace {

const char kDesktopKey[] = "Control Panel\\Desktop";

DWORD PrefixDpi() {
    DWORD value = 0, size = sizeof value, type = 0;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    if (RegQueryValueExA(key, "LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        value = 0;
    }
    RegCloseKey(key);
    return value;
}

bool SetPrefixDpi(DWORD dpi) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    LONG result;
    if (dpi) {
        result = RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    } else {
        result = RegDeleteValueA(key, "LogPixels");
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

// The prefix's DPI as it was before the test, whatever the test does.
class KeptDpi {
public:
    KeptDpi() : kept_(PrefixDpi()) {}
    ~KeptDpi() { SetPrefixDpi(kept_); }

private:
    DWORD kept_;
};

int problemCount = 0;

void Measure(const char* name, HWND window, const FitOptions& options = FitOptions()) {
    if (!window) {
        fprintf(stderr, "%s: did not open\n", name);
        ++problemCount;
        return;
    }
    for (const std::string& problem : FitProblems(window, options)) {
        fprintf(stderr, "%s: %s\n", name, problem.c_str());
        ++problemCount;
    }
}

// Long names where the program shows names: the longest character names and
// a profile name of the full 15 full-width characters.
std::vector<FixtureRow> Rows() {
    std::vector<FixtureRow> rows;
    const char* names[] = {"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ", "me", "O'K"};
    for (int i = 0; i < 120; ++i) {
        rows.push_back({Ticks(2026, 12, 20, 21, 0, i % 60) + i, names[i % 3], i % 15, i % 2 ? 2 : 0,
                        names[(i + 1) % 3], (i * 7) % 15, i % 2 ? 1 : 2});
    }
    return rows;
}

HWND Dialog(int id, DLGPROC procedure, HWND owner = nullptr) {
    HWND window = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(id), owner, procedure, 0);
    if (window) ShowWindow(window, SW_SHOW);
    return window;
}

// A modal dialog asked for by ask, measured while it is open, then
// cancelled. It is found as the owner's new dialog, not by its caption, so
// the measure serves every interface language.
void MeasureModal(const char* name, HWND owner, const std::function<void()>& ask) {
    ModalDriver driver(owner);
    driver.Run(ask, [&] {
        HWND dialog = driver.WaitForDialog();
        Measure(name, dialog);
        return false;
    });
}

// The argument: the DPI, a space, the language's key.
LUMB_CHILD(MeasureEveryWindow) {
    int dpi = atoi(ChildArgument().c_str());
    Language language;
    if (!LanguageFromKey(ChildArgument().substr(ChildArgument().find(' ') + 1).c_str(), &language)) return 1003;
    SetLanguage(language);
    HDC screen = GetDC(nullptr);
    int seen = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (seen != dpi) {
        fprintf(stderr, "the child runs at %d DPI, not %d\n", seen, dpi);
        return 1000;
    }
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_DATE_CLASSES};
    InitCommonControlsEx(&controls);
    TempDir dir;
    testing_support::OwnWindowSettings settings;
    settings.Use(dir.File("lmv.ini"));
    std::string db = dir.File("scale.db");
    if (!WriteFixtureDatabase(db, Rows())) return 1001;
    SetDatabasePath(db.c_str(), TestStore());
    if (!OpenTrackrecord(TestStore())) return 1002;
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

    const int layouts[] = {IDD_STANDARD, IDD_QSR};
    for (int layout : layouts) {
        HWND standard = Dialog(layout, DefaultDlg);
        const char* name = layout == IDD_STANDARD ? "standard" : "Q-SR";
        Measure(name, standard);
        // The other label set ("vs ..." against "with ..."), then a character tab.
        SendMessageA(standard, WM_SYSCOMMAND, IDM_DIR_OPPONENT, 0);
        Measure(name, standard);
        TabCtrl_SetCurSel(GetDlgItem(standard, IDC_TABS), 4);
        NMHDR change = {GetDlgItem(standard, IDC_TABS), IDC_TABS, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageA(standard, WM_NOTIFY, IDC_TABS, reinterpret_cast<LPARAM>(&change));
        Measure(name, standard);
        if (layout == IDD_STANDARD) {
            // Its secondary windows.
            MeasureModal("custom period", standard, [&] {
                CustomPeriodAnswer answer;
                AskCustomPeriod(standard, &answer);
            });
            // The filter measured and answered with OK, then the history it opens.
            std::vector<HWND> before = OwnedWindows(standard, false);
            ModalDriver driver(standard);
            driver.Run([&] { OpenHistoryWindow(standard); },
                       [&] {
                           HWND filter = driver.WaitForDialog();
                           Measure("history filter", filter);
                           if (filter) PostOk(filter);
                           return filter != nullptr;
                       });
            // The profile names may end in an ellipsis; their headers must fit.
            Measure("history", NewOwnedWindow(standard, before, true), FitOptions{{1, 4}});
            HWND table = OpenOpponentProfileTable(standard);
            Measure("opponent table", table, FitOptions{{0}});
            TrendOpening opening = {nullptr, 0, 0, nullptr, -1, -1};
            Measure("trend", OpenTrendWindow(standard, opening));
        }
        DestroyWindow(standard);
    }

    HWND qib = Dialog(IDD_QIB_LIST, QIBDlg);
    Measure("Q-IB", qib);
    SendDlgItemMessageA(qib, IDC_QIB_LIST, LVM_SETSELECTIONMARK, 0, 3);
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = GetDlgItem(qib, IDC_QIB_LIST);
    click.hdr.idFrom = IDC_QIB_LIST;
    click.hdr.code = NM_DBLCLK;
    click.iItem = -1;
    SendMessageA(qib, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&click));
    std::vector<HWND> details = OwnedWindows(qib, true);
    Measure("detail", details.empty() ? nullptr : details[0]);
    DestroyWindow(qib);

    ShortcutEntry entry = {};
    entry.key = MAKEWORD('1', HOTKEYF_CONTROL);
    lstrcpynA(entry.path, db.c_str(), sizeof entry.path);
    RebuildShortcuts(&entry, 1);
    OpenShortcutEditor(owner);
    HWND editor = ShortcutEditorWindow();
    // A path can be of any length: it may end in an ellipsis.
    Measure("shortcut editor", editor, FitOptions{{1}});
    MeasureModal("shortcut entry", editor, [&] {
        ShortcutEntryValues values = {};
        AskShortcutEntry(editor, &values);
    });
    if (editor) DestroyWindow(editor);
    DestroyWindow(owner);
    CloseTrackrecord(TestStore());
    return problemCount > 999 ? 999 : problemCount;
}

}  // namespace

class Scaling : public ::testing::TestWithParam<Language> {};

TEST_P(Scaling, EveryWindowShowsAllItsTextsAtEachDpi) {
    KeptDpi kept;
    const int dpis[] = {96, 120, 144, 192};
    for (int dpi : dpis) {
        ASSERT_TRUE(SetPrefixDpi(static_cast<DWORD>(dpi)));
        EXPECT_EQ(RunChild("MeasureEveryWindow", std::to_string(dpi) + " " + LanguageKey(GetParam()), 180000), 0u)
            << dpi << " DPI";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, Scaling, ::testing::Values(Language::Japanese, Language::English),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param == Language::English ? "English" : "Japanese");
                         });

// Times the opponent-profile table on many distinct names: opening it (the
// kept sums read, sorted and shown), each key typed into its search box
// (narrowing and the list's repaint), a sort by name and by rate, beside a
// full scan of the table on a connection of its own as the floor. The table
// is made in this process, so the figures hold the window's work and its
// painting but not the way of a key through another program's queue.
// Prints medians; run by hand through run.sh.
//
//   opponent_bench.exe [NAMES ...]     default 1000 10000 100000
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/static_objects.h"
#include "base/program_instance.h"
#include "res/resource.h"
#include "store/opponent_sums.h"
#include "store/trackrecord_db.h"
#include "tests/support/fixture_database.h"
#include "tests/support/test_support.h"
#include "ui/qib/bench/opponent_names.h"
#include "ui/qib/opponent_profile_dlg.h"
#include "ui/qib/opponent_rows.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using testing_support::TempDir;

namespace {

double Milliseconds() {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

double FullScan(const std::string& path) {
    double start = Milliseconds();
    testing_support::ScalarElsewhere(path, "SELECT count(*) + sum(p1win) + sum(length(p2name)) FROM trackrecord");
    return Milliseconds() - start;
}

void Paint(HWND table) { RedrawWindow(table, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }

double gNarrowing = 0;

void Type(HWND table, const char* text) {
    double start = Milliseconds();
    SetDlgItemTextA(table, IDE_OPPONENT_SEARCH, text);
    gNarrowing += Milliseconds() - start;
    UpdateWindow(table);
    UpdateWindow(GetDlgItem(table, IDC_QIB_LIST));
}

void ClickHeader(HWND table, int column) {
    NMLISTVIEW click = {};
    click.hdr = {GetDlgItem(table, IDC_QIB_LIST), IDC_QIB_LIST, static_cast<UINT>(LVN_COLUMNCLICK)};
    click.iItem = -1;
    click.iSubItem = column;
    SendMessageA(table, WM_NOTIFY, IDC_QIB_LIST, reinterpret_cast<LPARAM>(&click));
    UpdateWindow(GetDlgItem(table, IDC_QIB_LIST));
}

void AddToRows(const MatchRecord& row, void* context) {
    AddOpponentRow(*static_cast<OpponentRows*>(context), row.p2name, row.p1win, row.p2win);
}

// The narrowing alone, on the table's own rows, without a window.
double NarrowingAlone() {
    OpponentRows rows;
    InitOpponentRows(rows);
    QueryKeptOpponentProfiles(AddToRows, &rows, TestStore());
    ArrangeOpponentRows(rows);
    const char* parts[] = {"R", "Ri", "Riv", "rIVAL1", "表", "表示ソ0", "ソ00", ""};
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        for (const char* part : parts) {
            double start = Milliseconds();
            NarrowOpponentRows(rows, part);
            times.push_back(Milliseconds() - start);
        }
    }
    FreeOpponentRows(rows);
    return Median(times);
}

void Run(int names) {
    TempDir dir;
    std::string path = dir.File("opponent-bench.db");
    if (!BuildNames(path, names)) {
        printf("could not build %d names\n", names);
        return;
    }
    SetDatabasePath(path.c_str(), TestStore());
    OpenTrackrecord(TestStore());
    HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, ProgramInstance(), nullptr);

    std::vector<double> scans, opens;
    for (int i = 0; i < 5; ++i) {
        scans.push_back(FullScan(path));
        double start = Milliseconds();
        HWND table = OpenOpponentProfileTable(owner);
        Paint(table);
        opens.push_back(Milliseconds() - start);
        DestroyWindow(table);
    }

    HWND table = OpenOpponentProfileTable(owner);
    Paint(table);
    // Keys as a user types them: each adds a character, then all are erased
    // again one by one (the widest lists come back last).
    const char* words[] = {"Rival0", "表示ソ0", "rIVAL12", "ソ00"};
    std::vector<double> keys;
    gNarrowing = 0;
    for (const char* word : words) {
        std::string typed;
        std::vector<std::string> steps;
        for (const char* c = word; *c;) {
            int width = IsDBCSLeadByte(static_cast<BYTE>(*c)) && c[1] ? 2 : 1;
            typed.append(c, width);
            c += width;
            steps.push_back(typed);
        }
        for (int i = static_cast<int>(steps.size()) - 2; i >= 0; --i) steps.push_back(steps[i]);
        steps.push_back("");
        for (const std::string& step : steps) {
            double start = Milliseconds();
            Type(table, step.c_str());
            keys.push_back(Milliseconds() - start);
        }
    }
    double narrowing = gNarrowing / keys.size();
    // Wine's own painting, the program's work aside: every shown row and the
    // header, and the frame with its scroll bars, each painted again alone.
    HWND list = GetDlgItem(table, IDC_QIB_LIST);
    std::vector<double> rowsPaint, framePaint;
    for (int i = 0; i < 9; ++i) {
        double start = Milliseconds();
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        rowsPaint.push_back(Milliseconds() - start);
        start = Milliseconds();
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOERASE | RDW_UPDATENOW);
        framePaint.push_back(Milliseconds() - start);
    }
    double alone = NarrowingAlone();
    std::vector<double> byName, byRate;
    for (int i = 0; i < 3; ++i) {
        double start = Milliseconds();
        ClickHeader(table, 0);
        byName.push_back(Milliseconds() - start);
        start = Milliseconds();
        ClickHeader(table, 4);
        byRate.push_back(Milliseconds() - start);
    }
    DestroyWindow(table);
    DestroyWindow(owner);
    CloseTrackrecord(TestStore());
    int slow = 0;
    for (double k : keys) slow += k > 16.7 ? 1 : 0;
    printf("| %d | %.1f ms | %.1f ms | %.2f ms (max %.2f; %d of %d keys over a frame) | %.2f ms | %.2f ms | "
           "%.1f / %.1f ms | %.1f ms (first %.1f) | %.1f ms |\n",
           names, Median(scans), Median(opens), Median(keys), Max(keys), slow, static_cast<int>(keys.size()),
           narrowing, alone, Median(rowsPaint), Median(framePaint), Median(byName), byName.empty() ? 0 : byName[0],
           Median(byRate));
}

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000};
    printf("| names | full scan (floor) | open to painted | per key, painted | of it, until the list knows its rows "
           "(mean) | narrowing alone | Wine's paint alone: all rows / frame | sort by name | sort by rate |\n");
    printf("|---|---|---|---|---|---|---|---|---|\n");
    for (int n : sizes) Run(n);
    return 0;
}

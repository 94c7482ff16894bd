// The import preview, the import progress and the backup list in either
// language and on any code page: what they show read back in UTF-16 is the
// table's text of the language, and names only Shift_JIS holds show as their
// characters. These run under code page 932 and again under 1252.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/sjis_text.h"
#include "base/texts.h"
#include "res/resource.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "tests/support/dialog_input.h"
#include "tests/support/fixture_database.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/test_support.h"
#include "tests/support/text_fit.h"
#include "tests/support/wide_text.h"
#include "ui/records/backup_list_dialog.h"
#include "ui/records/import_dialogs.h"
#include "ui/records/import_progress.h"
#include "tests/support/test_store.h"

using namespace testing_support;

namespace {

// 〜 ① 髙 ｱ 表 ソ (see the browsers' tests).
const char kRareName[] = "\x81\x60\x87\x40\xFB\xFC\xB1\x95\x5C\x83\x5C";
// The same name as kRareName in UTF-16, the form in which the tests read it back from the windows.
const wchar_t kRareNameWide[] = L"\uFF5E\u2460\u9AD9\uFF71\u8868\u30BD";

// Counts in seconds from 15:00:00 on 1 June 2025, so At(2) is 15:00:02.
int64_t At(int second) { return Ticks(2025, 6, 1, 15, 0, 0) + second * kTicksPerSecond; }

const FixtureRow A = {At(1), "me", 0, 2, "alice", 4, 1};
const FixtureRow B = {At(2), "me", 5, 0, "bob", 7, 2};
// Shares B's time but not its contents, so it shows up as the one conflict, with the rare name on
// both sides.
const FixtureRow BRare = {At(2), kRareName, 5, 2, kRareName, 7, 0};
const FixtureRow C = {At(3), "me", 0, 2, "carol", 8, 0};

// Pairs a dialog item with the table text it must show.
struct ShownItem {
    int item;  // 0: the caption
    TextId text;
};

// Reads item 0 from the dialog's title and any other number from the control with that id.
std::wstring ShownTextOf(HWND dialog, int item) {
    return item == 0 ? WideWindowText(dialog) : WideItemText(dialog, item);
}

// Builds the expected text the way the program does: formatted as a byte string from the
// language's table, then converted to UTF-16. The arguments are not type-checked, so counts are
// passed as unsigned, such as 3u.
std::wstring Formatted(Language language, TextId format, ...) {
    char text[2000];
    va_list args;
    va_start(args, format);
    FormatTextV(text, TextIn(language, format), args);
    va_end(args);
    return Utf16Text(text).Get();
}

// Reads the first cells of one list row, from column 0 up to the given number of columns.
std::vector<std::wstring> Row(HWND list, int row, int columns) {
    std::vector<std::wstring> cells;
    for (int c = 0; c < columns; ++c) cells.push_back(WideCellText(list, row, c));
    return cells;
}

// The language is the test parameter, so each TEST_P body runs once for Japanese and once for
// English, with a fresh database holding A and B.
class RecordsTest : public testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        // Set before any window opens, because the dialogs take their texts from the table while
        // they are being created.
        SetLanguage(GetParam());
        owner_ = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        here_ = dir_.File("here.db");
        there_ = dir_.File("there.db");
        ASSERT_TRUE(WriteFixtureDatabase(here_, {A, B}));
        SetDatabasePath(here_.c_str(), TestStore());
        ASSERT_TRUE(OpenTrackrecord(TestStore()));
    }
    void TearDown() override {
        CloseTrackrecord(TestStore());
        ClearJournal();
        DestroyWindow(owner_);
        // The language outlives the test, so Japanese is set again for whatever runs next.
        SetLanguage(Language::Japanese);
    }
    Language language() const { return GetParam(); }
    std::wstring Table(TextId id) const { return TableText(GetParam(), id); }

    // Imports there.db, holding A, the rare-named BRare at B's time and C,
    // while steps read the preview; the preview is cancelled.
    void Preview(const std::function<void(HWND)>& steps) {
        ASSERT_TRUE(WriteFixtureDatabase(there_, {A, BRare, C}));
        ModalDriver driver(owner_);
        // The import's result is ignored: the preview is cancelled, so the current database stays
        // as it was.
        driver.Run([&] { ImportDatabaseFile(owner_, there_.c_str()); },
                   [&] {
                       // The progress window comes and goes first.
                       HWND dialog = nullptr;
                       // The first dialog found may still be the progress window. Only the preview
                       // has the summary item, so the wait goes on until a dialog with that item
                       // appears.
                       WaitFor(
                           [&] {
                               dialog = driver.FindDialog();
                               return dialog && GetDlgItem(dialog, IDC_IMPORT_SUMMARY);
                           },
                           10000);
                       // The wait can also end by its time limit, with no dialog or with the
                       // progress window, so the condition is checked once more before the steps
                       // read anything.
                       if (!dialog || !GetDlgItem(dialog, IDC_IMPORT_SUMMARY)) return false;
                       steps(dialog);
                       PostCancel(dialog);
                       return WaitUntilClosed(dialog);
                   });
    }

    // Runs the restore while steps answer what it shows.
    void Restore(const std::function<bool(ModalDriver&)>& steps) {
        // Restoring opens its own dialog or message box over the owner, which the steps must
        // answer, or the call would not return.
        ModalDriver driver(owner_);
        driver.Run([&] { RestoreFromBackup(owner_); }, [&] { return steps(driver); });
    }

    HWND owner_ = nullptr;
    TempDir dir_;
    std::string here_, there_;
};

// Gives the readable suffix of each instantiated test's name in place of a bare index.
std::string LanguageName(const testing::TestParamInfo<Language>& info) {
    return info.param == Language::English ? "English" : "Japanese";
}

// What shows outside the lists.
class RecordsInEitherLanguage : public RecordsTest {};
// What the lists show: column titles and cells.
class RecordListsInEitherLanguage : public RecordsTest {};

}  // namespace

TEST_P(RecordsInEitherLanguage, ImportPreviewShowsTheLanguagesTexts) {
    const ShownItem items[] = {
        {0, kTextImportPreviewCaption},
        {IDX_IMPORT_CONFLICTS, kTextImportTakeConflicts},
        {IDOK, kTextImportWrite},
        {IDCANCEL, kTextRecordsCancel},
    };
    std::vector<std::wstring> shown, expected;
    std::wstring summary, listTitle;
    std::vector<std::wstring> leftOver;
    // All texts are read while the dialog is open and compared after it has closed, so a failed
    // check cannot leave a modal dialog waiting.
    Preview([&](HWND dialog) {
        for (const ShownItem& item : items) shown.push_back(ShownTextOf(dialog, item.item));
        summary = WideItemText(dialog, IDC_IMPORT_SUMMARY);
        listTitle = WideItemText(dialog, IDC_IMPORT_LIST_TITLE);
        // Collects children that show non-ASCII text; in English such text would be a Japanese one
        // that nothing replaced.
        leftOver = ChildrenWithNonAsciiText(dialog);
    });
    for (const ShownItem& item : items) expected.push_back(Table(item.text));
    EXPECT_EQ(expected, shown);
    const char* matches = TextIn(language(), kTextImportUnitMatches);
    // Read 3, new 1 (C), the same 1 (A), at a taken time 1 (BRare), unreadable 0.
    EXPECT_EQ(Formatted(language(), kTextImportSummary, there_.c_str(), matches, 3u, 1u, 1u, 1u, matches, 0u),
              summary);
    // The placeholder stays empty because the only conflict is also listed, so the title needs no
    // note about showing just the first ones.
    EXPECT_EQ(Formatted(language(), kTextImportConflictsTitle, ""), listTitle);
    // Checked in English only, since the Japanese texts are not ASCII anyway.
    if (language() == Language::English) EXPECT_EQ(std::vector<std::wstring>(), leftOver);
}

// Opens the progress window directly, without an import, so its texts can be read at leisure and
// no callback runs.
TEST_P(RecordsInEitherLanguage, ProgressShowsTheLanguagesStepTexts) {
    ImportProgressWindow progress;
    OpenImportProgress(progress, owner_, kTextImportReadingSource);
    ASSERT_TRUE(progress.dialog);
    std::wstring caption = WideWindowText(progress.dialog);
    std::wstring cancel = WideItemText(progress.dialog, IDCANCEL);
    std::wstring first = WideItemText(progress.dialog, IDC_IMPORT_STEP);
    // Changes the step in the window that is already open, as opposed to opening a second one.
    SetImportProgressStep(progress, kTextImportUndoing);
    std::wstring second = WideItemText(progress.dialog, IDC_IMPORT_STEP);
    CloseImportProgress(progress);
    EXPECT_EQ(Table(kTextImportProgressCaption), caption);
    EXPECT_EQ(Table(kTextRecordsCancel), cancel);
    EXPECT_EQ(Table(kTextImportReadingSource), first);
    EXPECT_EQ(Table(kTextImportUndoing), second);
}

// The temporary folder has no Backup folder at this point, so the restore has nothing to list and
// must answer with a warning.
TEST_P(RecordsInEitherLanguage, RestoreWithoutBackupsSaysSoInTheLanguage) {
    SeenWideBox box;
    Restore([&](ModalDriver&) {
        box = TakeWideMessageBox(owner_);
        return box.shown;
    });
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(Table(kTextBackupNone), box.text);
    EXPECT_TRUE(box.warning);
}

TEST_P(RecordsInEitherLanguage, BackupListShowsTheLanguagesTexts) {
    ASSERT_TRUE(CreateDirectoryA(dir_.File("Backup").c_str(), nullptr));
    // Backups are looked for in the Backup folder beside the current database. Their names join
    // its base name, here "here", with a date.
    ASSERT_TRUE(WriteFixtureDatabase(dir_.File("Backup\\here-20250601.db"), {A}));
    const ShownItem items[] = {
        {0, kTextBackupCaption},
        {IDC_BACKUP_EXPLANATION, kTextBackupExplanation},
        {IDOK, kTextBackupImport},
        {IDCANCEL, kTextRecordsCancel},
    };
    std::vector<std::wstring> shown, expected, leftOver;
    Restore([&](ModalDriver& driver) {
        HWND dialog = driver.WaitForDialog();
        if (!dialog) return false;
        for (const ShownItem& item : items) shown.push_back(ShownTextOf(dialog, item.item));
        // The same check for leftover Japanese text as in the import preview.
        leftOver = ChildrenWithNonAsciiText(dialog);
        PostCancel(dialog);
        return WaitUntilClosed(dialog);
    });
    for (const ShownItem& item : items) expected.push_back(Table(item.text));
    EXPECT_EQ(expected, shown);
    if (language() == Language::English) EXPECT_EQ(std::vector<std::wstring>(), leftOver);
}

TEST_P(RecordListsInEitherLanguage, ImportPreviewListsRowKindsAndNamesInTheLanguage) {
    std::vector<std::wstring> titles;
    std::vector<std::vector<std::wstring>> rows;
    Preview([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDL_IMPORT_ROWS);
        titles = WideColumnTitles(list);
        int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        // Cells are copied out for all eight columns because the list no longer exists when they
        // are compared.
        for (int row = 0; row < count; ++row) rows.push_back(Row(list, row, 8));
    });
    const TextId columns[] = {kTextImportColumnRow,       kTextImportColumnTime, kTextImportColumnOwn,
                              kTextImportColumnCharacter, kTextImportColumnWins, kTextImportColumnOpponent,
                              kTextImportColumnCharacter, kTextImportColumnWins};
    std::vector<std::wstring> expectedTitles;
    for (TextId id : columns) expectedTitles.push_back(Table(id));
    EXPECT_EQ(expectedTitles, titles);
    // Relies on the short names standing in the text table in the order of the character ids, so
    // id 5 is the fifth entry after kCharacterShort0.
    auto shortName = [&](int id) { return Table(static_cast<TextId>(kCharacterShort0 + id)); };
    // The source's row, this record's row, and the time the source's row would take.
    const std::vector<std::vector<std::wstring>> expected = {
        {Table(kTextImportRowSource), L"2025/06/01 15:00:02.000", kRareNameWide, shortName(5), L"2", kRareNameWide,
         shortName(7), L"0"},
        {Table(kTextImportRowStored), L"2025/06/01 15:00:02.000", L"me", shortName(5), L"0", L"bob", shortName(7),
         L"2"},
        {Table(kTextImportRowPlaced), L"2025/06/01 15:00:02.001", kRareNameWide, shortName(5), L"2", kRareNameWide,
         shortName(7), L"0"},
    };
    // One conflict gives exactly these three rows; A and C do not appear, because the list holds
    // conflicts only. The last row is one millisecond later than the first, at .001.
    EXPECT_EQ(expected, rows);
}

TEST_P(RecordListsInEitherLanguage, BackupListShowsDatesCountsAndFileNames) {
    ASSERT_TRUE(CreateDirectoryA(dir_.File("Backup").c_str(), nullptr));
    ASSERT_TRUE(WriteFixtureDatabase(dir_.File("Backup\\here-20250601.db"), {A, B}));
    // This file is not a database. It must still be listed, with the unreadable text in place of a
    // match count.
    ASSERT_TRUE(WriteFileBytes(dir_.File("Backup\\here-20250602.db"), std::string(4096, 'z')));
    std::vector<std::wstring> titles;
    std::vector<std::vector<std::wstring>> rows;
    Restore([&](ModalDriver& driver) {
        HWND dialog = driver.WaitForDialog();
        if (!dialog) return false;
        HWND list = GetDlgItem(dialog, IDL_BACKUPS);
        titles = WideColumnTitles(list);
        int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; ++row) rows.push_back(Row(list, row, 3));
        PostCancel(dialog);
        return WaitUntilClosed(dialog);
    });
    EXPECT_EQ((std::vector<std::wstring>{Table(kTextBackupColumnDate), Table(kTextBackupColumnMatches),
                                         Table(kTextBackupColumnFile)}),
              titles);
    // The newest date comes first, and the dates match those in the file names. The readable
    // backup counts 2 matches, A and B.
    const std::vector<std::vector<std::wstring>> expected = {
        {L"2025/06/02", Table(kTextBackupUnreadable), L"here-20250602.db"},
        {L"2025/06/01", L"2", L"here-20250601.db"},
    };
    EXPECT_EQ(expected, rows);
}

// Each suite is instantiated separately, so outside texts and list contents can be selected by
// name on their own.
INSTANTIATE_TEST_SUITE_P(Languages, RecordsInEitherLanguage, testing::Values(Language::Japanese, Language::English),
                         LanguageName);
INSTANTIATE_TEST_SUITE_P(Languages, RecordListsInEitherLanguage,
                         testing::Values(Language::Japanese, Language::English), LanguageName);

TEST_P(RecordListsInEitherLanguage, ALogPreviewGivesEachBrokenLinesReasonInTheLanguage) {
    // Each line breaks one rule: too few fields, an hour of 25, character 99, a win count of 9, a
    // word where a number belongs, and a quote that is never closed.
    const struct {
        const char* line;
        TextId reason;
    } cases[] = {
        {"\"15:00:10\",\"me\",0,2", kTextLogLineFields},
        {"\"25:00:00\",\"me\",0,2,\"x\",1,0", kTextLogLineTime},
        {"\"15:00:11\",\"me\",99,2,\"x\",2,0", kTextLogLineCharacter},
        {"\"15:00:12\",\"me\",0,9,\"x\",2,0", kTextLogLineRounds},
        {"\"15:00:13\",\"me\",zero,2,\"x\",2,0", kTextLogLineNumber},
        {"\"15:00:14\",\"me", kTextLogLineQuotes},
    };
    std::string log = dir_.File("20250601.csv");
    std::string bytes;
    // The lines are written in the order of the table, so the n-th row of the list must give the
    // reason of the n-th case.
    for (const auto& c : cases) bytes += std::string(c.line) + "\r\n";
    ASSERT_TRUE(WriteFileBytes(log, bytes));
    std::vector<std::wstring> reasons, titles;
    ModalDriver driver(owner_);
    const char* paths[] = {log.c_str()};
    driver.Run([&] { ImportCsvLogFiles(owner_, paths, 1); },
               [&] {
                   HWND dialog = nullptr;
                   WaitFor(
                       [&] {
                           dialog = driver.FindDialog();
                           return dialog && GetDlgItem(dialog, IDC_IMPORT_SUMMARY);
                       },
                       10000);
                   if (!dialog || !GetDlgItem(dialog, IDC_IMPORT_SUMMARY)) return false;
                   HWND list = GetDlgItem(dialog, IDL_IMPORT_ROWS);
                   titles = WideColumnTitles(list);
                   int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
                   // Column 2 holds the reason; the file and the line number are in columns 0 and
                   // 1.
                   for (int row = 0; row < count; ++row) reasons.push_back(WideCellText(list, row, 2));
                   // No line is usable, so there is nothing to write and cancelling is the way
                   // out.
                   PostCancel(dialog);
                   return WaitUntilClosed(dialog);
               });
    std::vector<std::wstring> expected;
    for (const auto& c : cases) expected.push_back(Table(c.reason));
    EXPECT_EQ(expected, reasons);
    EXPECT_EQ((std::vector<std::wstring>{Table(kTextImportColumnFile), Table(kTextImportColumnLine),
                                         Table(kTextImportColumnReason)}),
              titles);
}

namespace {

// Answers the log chooser: names (one full path, or several names in quotes
// after the folder was opened) and reads its caption; then reads the
// preview's summary and confirms it.
struct ChosenLogs {
    // Read from the file chooser, before any file is named.
    std::wstring caption;
    std::wstring summary;
    // What ImportFromCsvLogs returned; false if the preview never appeared.
    bool written = false;
};

// The program folder is passed as empty, so the chooser's start folder is of no use here: the
// names must be a full path, or a folder must be given to go to first.
ChosenLogs ChooseLogs(HWND owner, const std::string& folder, const std::string& names) {
    ChosenLogs seen;
    ModalDriver driver(owner);
    driver.Run([&] { seen.written = ImportFromCsvLogs(owner, ""); },
               [&] {
                   HWND files = driver.WaitForDialog();
                   if (!files) return false;
                   seen.caption = WideWindowText(files);
                   if (!folder.empty()) {
                       // Entering a folder moves the chooser there without closing it. The empty
                       // message sent after it returns only once the dialog has handled it, which
                       // keeps the names from being entered too early.
                       AnswerFileDialog(files, folder);
                       // The dialog stays, now in the folder.
                       SendMessageW(files, WM_NULL, 0, 0);
                   }
                   AnswerFileDialog(files, names);
                   HWND preview = nullptr;
                   // After the chooser closes, the progress window may come before the preview, so
                   // the wait looks for the summary item.
                   WaitFor(
                       [&] {
                           preview = driver.FindDialog();
                           return preview && GetDlgItem(preview, IDC_IMPORT_SUMMARY);
                       },
                       10000);
                   if (!preview || !GetDlgItem(preview, IDC_IMPORT_SUMMARY)) return false;
                   seen.summary = WideItemText(preview, IDC_IMPORT_SUMMARY);
                   // Confirms the preview, unlike the other helpers here, so the rows are really
                   // written and the next call finds them stored.
                   PostOk(preview);
                   return WaitUntilClosed(preview);
               });
    return seen;
}

}  // namespace

// Goes the whole way through the system's own file chooser, once with one file and once with two,
// because it returns the two choices in different forms.
TEST_P(RecordsInEitherLanguage, TheLogChooserAsksInTheLanguageAndImportsEveryChosenLog) {
    std::string first = dir_.File("20250601.csv"), second = dir_.File("20250602.csv");
    ASSERT_TRUE(WriteFileBytes(first, "\"15:00:09\",\"me\",1,2,\"new one\",2,0\r\n"));
    ASSERT_TRUE(WriteFileBytes(second, "\"16:00:00\",\"me\",1,2,\"next day\",2,0\r\n"));
    const char* lines = TextIn(language(), kTextImportUnitLines);

    ChosenLogs one = ChooseLogs(owner_, "", first);
    EXPECT_EQ(Table(kTextImportChooseLogs), one.caption);
    // With one file the summary names its path: 1 line read, 1 new, nothing identical, conflicting
    // or unusable.
    EXPECT_EQ(Formatted(language(), kTextImportSummary, first.c_str(), lines, 1u, 1u, 0u, 0u, lines, 0u), one.summary);
    EXPECT_TRUE(one.written);

    // The folder is entered first, then both names in quotes. The chooser then returns the folder
    // and the bare names, which the program must join to full paths.
    ChosenLogs two = ChooseLogs(owner_, dir_.File(""), "\"20250601.csv\" \"20250602.csv\"");
    char several[100];
    // With several files the summary shows their number, here 2, where the path would stand.
    FormatText(several, TextIn(language(), kTextImportLogFiles), 2);
    // The first log is in already; the second day's match is new.
    EXPECT_EQ(Formatted(language(), kTextImportSummary, several, lines, 2u, 1u, 1u, 0u, lines, 0u), two.summary);
    EXPECT_TRUE(two.written);
    // The match of the first log is there once, although that log was imported twice. The match of
    // the second log falls on 2 June, the date in its file name.
    EXPECT_EQ(StoredTimestamps(here_),
              (std::vector<int64_t>{At(1), At(2), At(9), Ticks(2025, 6, 2, 16, 0, 0)}));
}

// The four-DPI measure does not open these: at least at the test's own scale
// every text must show whole in either language.
TEST_P(RecordsInEitherLanguage, PreviewAndBackupListShowEveryTextWhole) {
    std::vector<std::string> preview, backups;
    // The preview is measured while it is open, with the rare names in its list, whose width
    // depends on the font of the system's language.
    Preview([&](HWND dialog) { preview = FitProblems(dialog); });
    ASSERT_TRUE(CreateDirectoryA(dir_.File("Backup").c_str(), nullptr));
    ASSERT_TRUE(WriteFixtureDatabase(dir_.File("Backup\\here-20250601.db"), {A}));
    Restore([&](ModalDriver& driver) {
        HWND dialog = driver.WaitForDialog();
        if (!dialog) return false;
        // A file name can be of any length: it may end in an ellipsis.
        backups = FitProblems(dialog, FitOptions{{2}});
        PostCancel(dialog);
        return WaitUntilClosed(dialog);
    });
    // Each entry describes a text that does not fit, so an empty list means that everything shows
    // whole.
    EXPECT_EQ(std::vector<std::string>(), preview);
    EXPECT_EQ(std::vector<std::string>(), backups);
}

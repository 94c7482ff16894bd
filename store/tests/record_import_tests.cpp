// Taking another trackrecord file and the CSV logs into the current database:
// what the look finds, what the write stores, that the other file stays as it
// was, and that undo, redo and the kept sums follow.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/csv_log.h"
#include "base/settings.h"
#include "store/local_time.h"
#include "store/queries.h"
#include "store/record_import.h"
#include "store/record_journal.h"
#include "tests/support/lock_holder.h"
#include "store/tests/store_fixture.h"
#include "store/trackrecord_db.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using testing_support::FixtureRow;
using testing_support::ReadFileBytes;
using testing_support::Ticks;
using testing_support::WriteFileBytes;
using testing_support::WriteFixtureDatabase;

namespace {

// Whole seconds of one afternoon, so that a millisecond step is visible.
int64_t At(int second) { return Ticks(2025, 6, 1, 15, 0, 0) + second * testing_support::kTicksPerSecond; }
// A millisecond in ticks of 100 nanoseconds. It is also the step by which an import moves a row
// off a timestamp that is already taken.
const int64_t kMs = 10000;

// An ordinary match with both names filled in, which sets it apart from the nameless rows
// Correction makes.
FixtureRow Match(int64_t t, const char* rival, int own, int ownWins, int other, int otherWins) {
    return {t, "me", own, ownWins, rival, other, otherWins};
}
// Both names are empty. The rounds may be negative: -2 takes one counted match back.
FixtureRow Correction(int64_t t, int own, int rounds) { return {t, "", own, rounds, "", 3, 0}; }

// Brings rows read from the file into the type the cases use, so stored and expected rows can go
// through the same Describe.
std::vector<FixtureRow> Rows(const std::vector<StoredRow>& stored) {
    std::vector<FixtureRow> rows;
    for (const StoredRow& r : stored) rows.push_back({r.timestamp, r.p1name, r.p1id, r.p1win, r.p2name, r.p2id, r.p2win});
    return rows;
}

// Writes one line per row with its seven fields, so that a failed comparison shows the differing
// row in plain text. The order of the rows counts.
std::string Describe(const std::vector<FixtureRow>& rows) {
    std::string text;
    for (const FixtureRow& r : rows) {
        text += std::to_string(r.timestamp) + " " + r.p1name + " " + std::to_string(r.p1id) + ":" +
                std::to_string(r.p1win) + " " + r.p2name + " " + std::to_string(r.p2id) + ":" +
                std::to_string(r.p2win) + "\n";
    }
    return text;
}

// Works on a copy and leaves the caller's list alone. Rows of equal timestamp would have no fixed
// order; the lists passed here have distinct ones.
std::vector<FixtureRow> Sorted(std::vector<FixtureRow> rows) {
    std::sort(rows.begin(), rows.end(), [](const FixtureRow& a, const FixtureRow& b) { return a.timestamp < b.timestamp; });
    return rows;
}

// A to D lie one second apart, which leaves free milliseconds between them for rows that have to
// be moved.
const FixtureRow A = Match(At(1), "alice", 0, 2, 4, 1);
const FixtureRow B = Match(At(2), "bob", 5, 0, 7, 2);
const FixtureRow C = Match(At(3), "carol", 0, 2, 8, 0);
const FixtureRow D = Match(At(4), "dave", 10, 1, 2, 2);
// B's timestamp with other fields, and a row of the other file right after it.
const FixtureRow BOther = Match(At(2), "bea", 5, 2, 7, 0);
// Sits on the first millisecond after B, the place a moved BOther would otherwise take.
const FixtureRow Next = Match(At(2) + kMs, "ned", 1, 2, 1, 1);

// Takes the row by value, so the shared constants keep their own timestamps.
FixtureRow Moved(FixtureRow row, int64_t to) {
    row.timestamp = to;
    return row;
}

// How the other file is made.
enum SourceKind { Rows_, EmptyTable, ZeroBytes, Foreign, NotADatabase, Damaged, Locked, SameAsCurrent, Missing };

// One import from start to end: here is the current file, kind and there make the other one, and
// state is what opening it must report. When the state is not ImportSourceReady, nothing is read
// and after equals here.
struct DatabaseCase {
    const char* name;
    std::vector<FixtureRow> here;
    SourceKind kind;
    std::vector<FixtureRow> there;
    bool takeConflicts;
    ImportSourceState state;
    // These counts hold for the look and for the write alike. A conflict is counted whether or not
    // it is taken in; takeConflicts shows only in the rows written and in after.
    uint32_t newRows, identicalRows, conflictRows, unusableRows;
    std::vector<FixtureRow> after;  // the current file afterwards (sorted)
};

void PrintTo(const DatabaseCase& c, std::ostream* os) { *os << c.name; }

// In the case with Next, B holds At(2) and Next takes the millisecond after it, so BOther ends two
// milliseconds after At(2). That gives 2 new rows (Next and C), 1 identical (A) and 1 conflict.
// The case after it has BOther already one millisecond on; it counts as identical there, so
// repeating an import does not add the row again.
const DatabaseCase kDatabaseCases[] = {
    {"disjoint histories", {A, C}, Rows_, {B, D}, false, ImportSourceReady, 2, 0, 0, 0, {A, B, C, D}},
    {"identical histories", {A, B, C}, Rows_, {A, B, C}, false, ImportSourceReady, 0, 3, 0, 0, {A, B, C}},
    {"a conflict left out", {A, B}, Rows_, {A, BOther, C}, false, ImportSourceReady, 1, 1, 1, 0, {A, B, C}},
    {"a conflict taken in after its own time, past the other file's next row",
     {A, B},
     Rows_,
     {A, BOther, Next, C},
     true,
     ImportSourceReady,
     2,
     1,
     1,
     0,
     {A, B, Next, Moved(BOther, At(2) + 2 * kMs), C}},
    {"a conflict taken in before, found where it was put",
     {A, B, Moved(BOther, At(2) + kMs)},
     Rows_,
     {A, BOther},
     true,
     ImportSourceReady,
     0,
     2,
     0,
     0,
     {A, B, Moved(BOther, At(2) + kMs)}},
    {"corrections",
     {A, Correction(At(5), 0, 2)},
     Rows_,
     {Correction(At(5), 0, 2), Correction(At(6), 0, -2), Correction(At(7), 4, 2)},
     false,
     ImportSourceReady,
     2,
     1,
     0,
     0,
     {A, Correction(At(5), 0, 2), Correction(At(6), 0, -2), Correction(At(7), 4, 2)}},
    {"a trackrecord without rows", {A}, EmptyTable, {}, false, ImportSourceReady, 0, 0, 0, 0, {A}},
    {"a file of no bytes", {A}, ZeroBytes, {}, false, ImportSourceReady, 0, 0, 0, 0, {A}},
    {"a foreign file", {A}, Foreign, {}, false, ImportSourceForeign, 0, 0, 0, 0, {A}},
    {"a file that is no database", {A}, NotADatabase, {}, false, ImportSourceNotDatabase, 0, 0, 0, 0, {A}},
    {"a damaged file", {A}, Damaged, {B, C}, false, ImportSourceDamaged, 0, 0, 0, 0, {A}},
    {"a file locked by another program", {A}, Locked, {B}, false, ImportSourceBusy, 0, 0, 0, 0, {A}},
    {"the current file", {A}, SameAsCurrent, {}, false, ImportSourceSameFile, 0, 0, 0, 0, {A}},
    {"no file", {A}, Missing, {}, false, ImportSourceMissing, 0, 0, 0, 0, {A}},
};

class DatabaseImportTest : public StoreTest, public ::testing::WithParamInterface<DatabaseCase> {
protected:
    // Makes the other file and returns its path. The lock of the Locked case is not taken here but
    // in the test, since it has to be held while the file is opened.
    std::string MakeSource(const DatabaseCase& c) {
        std::string path = dir_.File("other.db");
        switch (c.kind) {
        case Rows_:
        case Locked:
            EXPECT_TRUE(WriteFixtureDatabase(path, c.there));
            break;
        case EmptyTable:
            EXPECT_TRUE(WriteFixtureDatabase(path, {}));
            break;
        case ZeroBytes:
            EXPECT_TRUE(WriteFileBytes(path, ""));
            break;
        case Foreign:
            EXPECT_TRUE(ExecElsewhere(path, "CREATE TABLE notes(id INTEGER, body TEXT); INSERT INTO notes VALUES (1, 'x')"));
            break;
        case NotADatabase:
            // Well over the 100 bytes of an SQLite header, so it is the content and not the length
            // that gives the file away.
            EXPECT_TRUE(WriteFileBytes(path, std::string("timestamp,p1name\r\n") + std::string(5000, 'x')));
            break;
        case Damaged: {
            EXPECT_TRUE(WriteFixtureDatabase(path, c.there));
            // The header stays, the schema page after it is overwritten.
            std::string bytes = ReadFileBytes(path);
            // SQLite's file header takes up bytes 0 to 99. Leaving it whole makes the file pass as
            // a database at first glance, and the damage shows only when the schema is read.
            for (size_t i = 100; i < 1000 && i < bytes.size(); ++i) bytes[i] = '\xA5';
            EXPECT_TRUE(WriteFileBytes(path, bytes));
            break;
        }
        case SameAsCurrent:
            // The same file by another spelling of its name.
            return dir_.path() + "\\.\\RECORD.DB";
        case Missing:
            return dir_.File("absent.db");
        }
        return path;
    }
};

TEST_P(DatabaseImportTest, LooksFirstThenWritesOnlyWhatIsNewAndNeverChangesTheOtherFile) {
    const DatabaseCase& c = GetParam();
    ASSERT_TRUE(WriteFixtureDatabase(path_, c.here));
    std::string source = MakeSource(c);
    // Read before the import touches the file, to be compared byte for byte at the end.
    std::string sourceBytes = ReadFileBytes(source);
    LockHolder lock;
    if (c.kind == Locked) {
        ASSERT_TRUE(lock.Take(source, kHoldExclusive));
    }
    // Shortens the wait for a locked file so the Locked case does not hold up the run. The former
    // value is put back right after the open, before anything else uses the store.
    DWORD wait = SetBusyWait(200, TestStore());

    ImportDatabase other;
    ImportSourceState state = OpenImportDatabase(source.c_str(), other, TestStore());
    SetBusyWait(wait, TestStore());
    ASSERT_EQ(state, c.state);
    if (state == ImportSourceReady) {
        ImportSummary look;
        InitImportSummary(look);
        ASSERT_EQ(PreviewDatabaseImport(other, nullptr, look, TestStore()), ImportDone);
        // The look must leave the current file as it was. Were it to write, the new rows would
        // count as identical in the second pass and the summaries would differ.
        EXPECT_EQ(ReadRowsElsewhere(path_).size(), c.here.size()) << "the look wrote";
        ImportSummary wrote;
        InitImportSummary(wrote);
        ASSERT_EQ(WriteDatabaseImport(other, c.takeConflicts, nullptr, wrote, TestStore()), ImportDone);
        // Both passes sort the same rows against an unchanged file, so one set of expected counts
        // serves for both.
        for (const ImportSummary* s : {&look, &wrote}) {
            EXPECT_EQ(s->sourceRows, c.there.size());
            EXPECT_EQ(s->newRows, c.newRows);
            EXPECT_EQ(s->identicalRows, c.identicalRows);
            EXPECT_EQ(s->conflictRows, c.conflictRows);
            EXPECT_EQ(s->unusableRows, c.unusableRows);
            EXPECT_EQ(s->conflicts.count, c.conflictRows);
        }
        // Conflicts add to the written rows only when they are taken in: the case with BOther and
        // Next writes 2 + 1 = 3 rows.
        EXPECT_EQ(wrote.writtenRows, c.newRows + (c.takeConflicts ? c.conflictRows : 0));
        // An import that wrote nothing leaves no step behind, so undo has nothing to offer.
        EXPECT_EQ(CanUndo(), wrote.writtenRows != 0);
        ReleaseImportSummary(look);
        ReleaseImportSummary(wrote);
    } else {
        // A failed open leaves no connection behind. CloseImportDatabase is still called below, so
        // it has to accept a source in that state.
        EXPECT_EQ(other.db, nullptr);
    }
    CloseImportDatabase(other);
    // Let go before the source is read again for the comparison of its bytes.
    lock.Release();
    EXPECT_EQ(Describe(Rows(ReadRowsElsewhere(path_))), Describe(Sorted(c.after)));
    // For SameAsCurrent the source is the current file itself, so there is no other file to
    // compare.
    if (c.kind != SameAsCurrent) {
        EXPECT_EQ(ReadFileBytes(source), sourceBytes) << "the other file changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DatabaseImportTest, ::testing::ValuesIn(kDatabaseCases));

TEST_F(StoreTest, AConflictIsListedWithBothRowsAndWhereItWouldGo) {
    // C is moved onto the millisecond right after B, so the conflict cannot go there and its place
    // must be two milliseconds after At(2).
    ASSERT_TRUE(WriteFixtureDatabase(path_, {A, B, Moved(C, At(2) + kMs)}));
    std::string source = dir_.File("other.db");
    ASSERT_TRUE(WriteFixtureDatabase(source, {BOther}));
    ImportDatabase other;
    ASSERT_EQ(OpenImportDatabase(source.c_str(), other, TestStore()), ImportSourceReady);
    ImportSummary look;
    InitImportSummary(look);
    ASSERT_EQ(PreviewDatabaseImport(other, nullptr, look, TestStore()), ImportDone);
    ASSERT_EQ(look.conflicts.count, 1u);
    // Refers into the summary's own list, so it must not be used after ReleaseImportSummary.
    const ImportConflict& listed = look.conflicts.data[0];
    EXPECT_STREQ(listed.incoming.p2name, "bea");
    EXPECT_STREQ(listed.stored.p2name, "bob");
    EXPECT_EQ(listed.stored.timestamp, At(2));
    EXPECT_EQ(listed.placed, At(2) + 2 * kMs);
    ReleaseImportSummary(look);
    CloseImportDatabase(other);
}

TEST_F(StoreTest, RowsNoMatchCanHoldAreCountedAndLeftOut) {
    std::string source = dir_.File("other.db");
    ASSERT_TRUE(WriteFixtureDatabase(source, {A}));
    // Three rows, each beyond a field: a name of 44 bytes, a character of 1.5, and rounds of
    // 4294967296. The last is 2 to the power of 32, which would pass for 0 if it were cut to 32
    // bits.
    ASSERT_TRUE(ExecElsewhere(source,
                              "INSERT INTO trackrecord VALUES (" + std::to_string(At(8)) +
                                  ", 'a name far longer than the thirty-five bytes', 1, 2, 'x', 2, 0);"
                                  "INSERT INTO trackrecord VALUES (" + std::to_string(At(9)) + ", 'me', 1.5, 2, 'x', 2, 0);"
                                  "INSERT INTO trackrecord VALUES (" + std::to_string(At(10)) + ", 'me', 1, 2, 'x', 2, 4294967296)"));
    ImportDatabase other;
    ASSERT_EQ(OpenImportDatabase(source.c_str(), other, TestStore()), ImportSourceReady);
    ImportSummary wrote;
    InitImportSummary(wrote);
    ASSERT_EQ(WriteDatabaseImport(other, false, nullptr, wrote, TestStore()), ImportDone);
    EXPECT_EQ(wrote.sourceRows, 4u);
    // The three odd rows are counted but do not stop the import; A still goes in as the one new
    // row.
    EXPECT_EQ(wrote.unusableRows, 3u);
    EXPECT_EQ(Describe(Rows(ReadRowsElsewhere(path_))), Describe({A}));
    ReleaseImportSummary(wrote);
    CloseImportDatabase(other);
}

// Counts the progress reports and holds the number of the one that is to be answered with a
// cancel.
struct CancelAfter {
    uint32_t calls;
    uint32_t cancelAt;
};

// Returning false asks for the cancel. With cancelAt 3 the first two reports return true and the
// third false, so calls ends at 3 unless the import goes on reporting.
bool CountAndCancel(void* context, uint32_t done, uint32_t total) {
    CancelAfter& c = *static_cast<CancelAfter*>(context);
    return ++c.calls < c.cancelAt;
}

TEST_F(StoreTest, ACancelledImportWritesNothingAndLeavesNoStep) {
    std::vector<FixtureRow> many;
    // Enough rows for several reports, one millisecond apart. The remainders by 15 keep both
    // characters within 0 to 14.
    for (int i = 0; i < 20000; ++i) many.push_back(Match(At(100) + i * kMs, "r", i % 15, 2, (i * 7) % 15, 1));
    std::string source = dir_.File("other.db");
    ASSERT_TRUE(WriteFixtureDatabase(source, many));
    ImportDatabase other;
    ASSERT_EQ(OpenImportDatabase(source.c_str(), other, TestStore()), ImportSourceReady);
    EXPECT_EQ(other.total, 20000u);
    // 1 cancels at the very first report, 3 when part of the work has been done. The same open
    // source serves both rounds, so a cancel must leave it usable.
    for (uint32_t cancelAt : {1u, 3u}) {
        CancelAfter counter = {0, cancelAt};
        ImportProgress progress = {CountAndCancel, &counter};
        ImportSummary wrote;
        InitImportSummary(wrote);
        EXPECT_EQ(WriteDatabaseImport(other, false, &progress, wrote, TestStore()), ImportCancelled);
        // No report may follow the one that was answered with a cancel.
        EXPECT_EQ(counter.calls, cancelAt);
        EXPECT_EQ(wrote.writtenRows, 0u);
        // The current file was empty before, so rows written ahead of the cancel must have been
        // taken back.
        EXPECT_TRUE(ReadRowsElsewhere(path_).empty());
        EXPECT_FALSE(CanUndo());
        ReleaseImportSummary(wrote);
    }
    CloseImportDatabase(other);
}

TEST_F(StoreTest, TheUndoAndRedoOfAnImportReportTheirRowsAndACancelLeavesEverythingAsItWas) {
    std::vector<FixtureRow> many;
    for (int i = 0; i < 20000; ++i) many.push_back(Match(At(100) + i * kMs, "r", i % 15, 2, (i * 7) % 15, 1));
    std::string source = dir_.File("other.db");
    ASSERT_TRUE(WriteFixtureDatabase(source, many));
    ImportDatabase other;
    ASSERT_EQ(OpenImportDatabase(source.c_str(), other, TestStore()), ImportSourceReady);
    ImportSummary wrote;
    InitImportSummary(wrote);
    ASSERT_EQ(WriteDatabaseImport(other, false, nullptr, wrote, TestStore()), ImportDone);
    CloseImportDatabase(other);
    ReleaseImportSummary(wrote);
    // Each step starts from the state the one before it left. A cancelled undo keeps the 20000
    // rows and a finished one removes them; the redo then mirrors this. A cancelAt of 100 is
    // beyond the number of reports, so those steps run to their end.
    const struct {
        bool undo;
        uint32_t cancelAt;
        bool done;
        size_t rowsAfter;
    } steps[] = {
        {true, 3, false, 20000},
        {true, 100, true, 0},
        {false, 2, false, 0},
        {false, 100, true, 20000},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.undo ? "undo" : "redo") + " cancelled at " + std::to_string(step.cancelAt));
        CancelAfter counter = {0, step.cancelAt};
        ImportProgress progress = {CountAndCancel, &counter};
        EXPECT_EQ(step.undo ? UndoCorrection(&progress, TestStore()) : RedoCorrection(&progress, TestStore()), step.done);
        // One report every 4096 rows of the 20000.
        EXPECT_EQ(counter.calls, step.done ? 5u : step.cancelAt);
        EXPECT_EQ(ReadRowsElsewhere(path_).size(), step.rowsAfter);
        // The import stands on one side of the journal: under undo while its rows are in the file,
        // under redo while they are not. A cancelled step must not move it across.
        EXPECT_EQ(UndoIsImport(), step.rowsAfter != 0);
        EXPECT_EQ(RedoIsImport(), step.rowsAfter == 0);
    }
}

// The kept sums (matchup cells, last-N cells, opponent table) against the
// statements over the table.
void ExpectKeptSumsAsTheStatements(const std::string& step) {
    SCOPED_TRACE(step);
    // 0 compares the sums over the whole table, 30 those over the newest rows of each own
    // character.
    for (int limit : {0, 30}) {
        MatchupMatrix queried, statements;
        ASSERT_TRUE(limit ? QueryRecentMatchupMatrix(nullptr, 0, limit, queried, TestStore()) : QueryMatchupMatrix(nullptr, 0, queried, TestStore()));
        ASSERT_TRUE(limit ? ScanRecentMatchupMatrix(nullptr, 0, limit, statements, TestStore())
                          : ScanMatchupMatrix(nullptr, 0, statements, TestStore()));
        std::vector<int> kept, scanned;
        for (int i = 0; i < kCharacterCount; ++i) {
            for (int k = 0; k < kCharacterCount; ++k) {
                // Packs a cell into one number, with the wins in the thousands. This stays
                // unambiguous while a cell has fewer than 1000 losses, and the test calling it has
                // only a few hundred rows.
                kept.push_back(queried.cells[i][k].wins * 1000 + queried.cells[i][k].losses);
                scanned.push_back(statements.cells[i][k].wins * 1000 + statements.cells[i][k].losses);
            }
        }
        EXPECT_EQ(kept, scanned) << "limit " << limit;
    }
    struct Sums {
        // The query takes a plain function and a context pointer; a static member of a local
        // struct provides one without a name at file level.
        static void Add(const MatchRecord& r, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(std::string(r.p2name) + " " + std::to_string(r.p1win) +
                                                                       "/" + std::to_string(r.p2win));
        }
    };
    std::vector<std::string> table;
    ASSERT_TRUE(QueryOpponentProfiles(Sums::Add, &table, TestStore()));
    std::sort(table.begin(), table.end());
    std::vector<std::string> expected;
    sqlite3_stmt* s = nullptr;
    // Halves the rounds row by row before summing, as the counts do: two rows of one round each
    // give 0, while halving their sum would give 1.
    ASSERT_EQ(sqlite3_prepare_v2(TestStore().db,
                                 "SELECT p2name, sum(p1win/2), sum(p2win/2) FROM trackrecord GROUP BY p2name", -1, &s,
                                 nullptr),
              SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // SQLite returns a null pointer for a NULL name, and std::string must not be built from
        // one.
        expected.push_back(std::string(name ? name : "") + " " + std::to_string(sqlite3_column_int(s, 1)) + "/" +
                           std::to_string(sqlite3_column_int(s, 2)));
    }
    sqlite3_finalize(s);
    // Both lists are sorted because neither the query nor GROUP BY promises an order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(table, expected);
}

TEST_F(StoreTest, AnImportIsOneStepOfTheJournalAndTheKeptSumsFollowIt) {
    std::vector<FixtureRow> here, there;
    // Matches a minute apart, split by the remainder of i by 3: 0 goes to the current file, 1 to
    // the other and 2 to both. That makes 200 rows on each side, with 100 of them shared.
    for (int i = 0; i < 300; ++i) {
        FixtureRow row = Match(At(1000) + i * 60 * testing_support::kTicksPerSecond, i % 3 ? "rival" : "other",
                               (i * 5) % 15, i % 2 ? 2 : 1, (i * 11) % 15, i % 2 ? 0 : 2);
        if (i % 3 != 1) here.push_back(row);
        if (i % 3 != 0) there.push_back(row);
    }
    // A plain copy of the first row, whose timestamp the other file does not have yet. The changed
    // name then makes it a conflict with the stored row.
    there.push_back(Moved(here[0], here[0].timestamp));
    there.back().p2name = "changed";  // a conflict, taken in
    ASSERT_TRUE(WriteFixtureDatabase(path_, here));
    ASSERT_TRUE(Switch(path_));
    ExpectKeptSumsAsTheStatements("before");
    // Puts a step on the journal before the import, so the undo further down can be seen to take
    // back the import and leave this correction standing.
    ASSERT_TRUE(InsertCorrection(0, 1, 2, 0, TestStore()));
    std::vector<FixtureRow> beforeImport = Rows(ReadRowsElsewhere(path_));

    std::string source = dir_.File("other.db");
    ASSERT_TRUE(WriteFixtureDatabase(source, there));
    ImportDatabase other;
    ASSERT_EQ(OpenImportDatabase(source.c_str(), other, TestStore()), ImportSourceReady);
    ImportSummary wrote;
    InitImportSummary(wrote);
    ASSERT_EQ(WriteDatabaseImport(other, true, nullptr, wrote, TestStore()), ImportDone);
    CloseImportDatabase(other);
    // 100 rows that only the other file has, and the one conflict.
    EXPECT_EQ(wrote.writtenRows, 101u);
    std::vector<FixtureRow> afterImport = Rows(ReadRowsElsewhere(path_));
    EXPECT_EQ(afterImport.size(), beforeImport.size() + 101);
    ExpectKeptSumsAsTheStatements("after the import");
    EXPECT_TRUE(UndoIsImport());

    // A single undo must remove all 101 rows, including the conflict that was stored under another
    // timestamp.
    ASSERT_TRUE(UndoCorrection(TestStore()));
    EXPECT_EQ(Describe(Rows(ReadRowsElsewhere(path_))), Describe(beforeImport));
    EXPECT_TRUE(RedoIsImport());
    EXPECT_FALSE(UndoIsImport());
    ExpectKeptSumsAsTheStatements("after its undo");

    ASSERT_TRUE(RedoCorrection(TestStore()));
    // The redo has to bring the rows back under the timestamps the import gave them, so the whole
    // text is compared and not just the number of rows.
    EXPECT_EQ(Describe(Rows(ReadRowsElsewhere(path_))), Describe(afterImport));
    ExpectKeptSumsAsTheStatements("after its redo");

    // Then the correction made before it, alone.
    ASSERT_TRUE(UndoCorrection(TestStore()));
    // Steps come off in reverse order: the call above takes back the import, this one the
    // correction, and then the journal has nothing left to undo.
    ASSERT_TRUE(UndoCorrection(TestStore()));
    EXPECT_EQ(Describe(Rows(ReadRowsElsewhere(path_))), Describe(Sorted(here)));
    EXPECT_FALSE(CanUndo());
    ReleaseImportSummary(wrote);
}

TEST_F(StoreTest, ARedoWhoseRowsWereTakenMeanwhileFailsAndStaysOnTheJournal) {
    std::string source = dir_.File("other.db");
    ASSERT_TRUE(WriteFixtureDatabase(source, {A, B}));
    ImportDatabase other;
    ASSERT_EQ(OpenImportDatabase(source.c_str(), other, TestStore()), ImportSourceReady);
    ImportSummary wrote;
    InitImportSummary(wrote);
    ASSERT_EQ(WriteDatabaseImport(other, false, nullptr, wrote, TestStore()), ImportDone);
    CloseImportDatabase(other);
    ASSERT_TRUE(UndoCorrection(TestStore()));
    // Takes B's timestamp while the import is undone. The redo could still put A back, but not B.
    ASSERT_TRUE(Insert(MakeRecord(B.timestamp, "late", 1, 2, "x", 1, 0)));
    EXPECT_FALSE(RedoCorrection(TestStore()));
    // The failed step stays available for another redo instead of being dropped from the journal.
    EXPECT_TRUE(RedoIsImport());
    // One row means the late one alone: the redo is all or nothing, and A must not remain from the
    // attempt.
    EXPECT_EQ(ReadRowsElsewhere(path_).size(), 1u) << "a part of the redo stayed";
    ReleaseImportSummary(wrote);
}

// --- the CSV logs -------------------------------------------------------

// The logs are written as the program writes them beside itself, with the
// test's folder as the program's.
class LogImportTest : public StoreTest {
protected:
    // AppendCsvLog is given the test's folder and writes its files below it, in this subfolder;
    // the tests that make their own log files use the same place.
    std::string LogFolder() { return dir_.File("Log\\record"); }
};

TEST_F(LogImportTest, LinesTheLogWroteComeBackAsTheVeryRowsInAnEmptyFile) {
    // Matches stamped at odd milliseconds, one a moment before midnight,
    // names with quotes, commas and Shift_JIS bytes whose trail byte is 0x5C.
    const MatchRecord written[] = {
        MakeRecord(Ticks(2025, 6, 1, 23, 59, 59, 998), "me", 0, 2, "say \"hi\", ok", 4, 1),
        MakeRecord(Ticks(2025, 6, 2, 0, 0, 1, 0), "me", 14, 0, "\x95\x5C\x8E\xA6", 13, 2),
        MakeRecord(Ticks(2025, 6, 2, 0, 0, 1, 500), "me", 3, 1, "", 3, 2),
    };
    // Each record goes into the database and into the log, so the lines can later be held against
    // the rows they belong to.
    for (const MatchRecord& r : written) {
        ASSERT_TRUE(Insert(r));
        AppendCsvLog(dir_.path().c_str(), GetDatabasePath(TestStore()), r);
    }
    // Read before the switch to the other database; these rows still have the milliseconds that
    // the log does not keep.
    std::vector<FixtureRow> stored = Rows(ReadRowsElsewhere(path_));
    // Into an empty file: each at the start of its second, or the next free millisecond.
    ASSERT_TRUE(Switch(dir_.File("fresh.db")));
    LogRows rows;
    InitLogRows(rows);
    ASSERT_TRUE(ReadLogFolder(LogFolder().c_str(), rows));
    // Sorted before the import, because lines of the same second are given their milliseconds in
    // turn.
    SortLogRows(rows);
    EXPECT_EQ(rows.problems.count, 0u);
    ImportSummary wrote;
    InitImportSummary(wrote);
    ASSERT_EQ(WriteLogImport(rows, nullptr, wrote, TestStore()), ImportDone);
    EXPECT_EQ(wrote.newRows, 3u);
    std::vector<FixtureRow> expected = stored;
    // A line holds whole seconds, so 23:59:59.998 comes back as 23:59:59.000. The other two
    // matches share the second 00:00:01: the first takes its start and the second moves one
    // millisecond on.
    expected[0].timestamp = Ticks(2025, 6, 1, 23, 59, 59);
    expected[1].timestamp = Ticks(2025, 6, 2, 0, 0, 1);
    expected[2].timestamp = Ticks(2025, 6, 2, 0, 0, 1, 1);
    EXPECT_EQ(Describe(Rows(ReadRowsElsewhere(dir_.File("fresh.db")))), Describe(expected));

    // Into the file they came from: every line is its stored row.
    ASSERT_TRUE(Switch(path_));
    ImportSummary again;
    InitImportSummary(again);
    ASSERT_EQ(WriteLogImport(rows, nullptr, again, TestStore()), ImportDone);
    // The stored rows have milliseconds such as 998 and 500 that no line has, so a line must be
    // matched by its second and its other fields, not by the exact timestamp.
    EXPECT_EQ(again.identicalRows, 3u);
    EXPECT_EQ(again.newRows, 0u);
    EXPECT_EQ(Describe(Rows(ReadRowsElsewhere(path_))), Describe(stored));
    ReleaseImportSummary(wrote);
    ReleaseImportSummary(again);
    ReleaseLogRows(rows);
}

TEST_F(LogImportTest, BrokenLinesAreListedWithFileAndLineAndSkipped) {
    std::string folder = LogFolder();
    // CreateDirectoryA makes one level at a time, so Log has to exist before the folder inside it.
    CreateDirectoryA(dir_.File("Log").c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    const char* lines[] = {
        "\"10:00:00\",\"a\",1,2,\"b\",2,0",   // 1 good
        "\"10:00:01\",\"a,1,2,\"b\",2,0",     // 2 a quote missing
        "\"25:00:00\",\"a\",1,2,\"b\",2,0",   // 3 no such hour
        "\"10:00:03\",\"a\",15,2,\"b\",2,0",  // 4 no such character
        "\"10:00:04\",\"a\",1,3,\"b\",2,0",   // 5 more rounds than a match has
        "\"10:00:05\",\"a\",1,2,\"b\",2",     // 6 a field short
        "",                                  // 7 empty: not a line
        "\"10:00:06\",\"a\",x,2,\"b\",2,0",   // 8 no number
        "\"10:00:07\",\"a\",1,2,\"b\",2,0",   // 9 good
    };
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    // The date comes from the file's name, 1 June 2025; the lines themselves give only the time of
    // day.
    std::string file = folder + "\\20250601.csv";
    ASSERT_TRUE(WriteFileBytes(file, text));
    // The name is no date, so the file is passed over as a whole: its line appears neither among
    // the problems nor in sourceRows.
    ASSERT_TRUE(WriteFileBytes(folder + "\\notes.csv", "\"not\",\"a\",\"log\"\r\n"));
    LogRows rows;
    InitLogRows(rows);
    ASSERT_TRUE(ReadLogFolder(folder.c_str(), rows));
    std::vector<uint32_t> listed;
    for (uint32_t i = 0; i < rows.problems.count; ++i) {
        listed.push_back(rows.problems.data[i].line);
        EXPECT_EQ(std::string(rows.problems.data[i].file), file);
    }
    EXPECT_EQ(listed, (std::vector<uint32_t>{2, 3, 4, 5, 6, 8}));
    ImportSummary wrote;
    InitImportSummary(wrote);
    ASSERT_EQ(WriteLogImport(rows, nullptr, wrote, TestStore()), ImportDone);
    // Nine lines less the empty one make 8, of which 6 are unusable and the first and the last are
    // stored.
    EXPECT_EQ(wrote.sourceRows, 8u);
    EXPECT_EQ(wrote.unusableRows, 6u);
    // The problems found while reading are passed on into the summary, so a caller can list them
    // from there.
    EXPECT_EQ(wrote.problems.count, 6u);
    EXPECT_EQ(Describe(Rows(ReadRowsElsewhere(path_))),
              Describe({{Ticks(2025, 6, 1, 10, 0, 0), "a", 1, 2, "b", 2, 0},
                        {Ticks(2025, 6, 1, 10, 0, 7), "a", 1, 2, "b", 2, 0}}));
    ReleaseImportSummary(wrote);
    ReleaseLogRows(rows);
}

TEST_F(LogImportTest, ALineMatchesOneStoredRowOfItsSecondOnly) {
    // Two identical matches logged in one second, one of them stored; a
    // stored row of the same second with other fields is no match.
    ASSERT_TRUE(WriteFixtureDatabase(path_, {{Ticks(2025, 6, 1, 9, 0, 0, 250), "a", 1, 2, "b", 2, 0},
                                             {Ticks(2025, 6, 1, 9, 0, 1, 0), "a", 1, 2, "c", 2, 0}}));
    std::string folder = LogFolder();
    CreateDirectoryA(dir_.File("Log").c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    // The first line claims the stored row at 250 milliseconds, and the second, though equal,
    // finds no row left and is new. The third falls into the second of a row with another
    // opponent, so it is new as well.
    ASSERT_TRUE(WriteFileBytes(folder + "\\20250601.csv",
                               "\"09:00:00\",\"a\",1,2,\"b\",2,0\r\n\"09:00:00\",\"a\",1,2,\"b\",2,0\r\n"
                               "\"09:00:01\",\"a\",1,2,\"b\",2,0\r\n"));
    LogRows rows;
    InitLogRows(rows);
    ASSERT_TRUE(ReadLogFolder(folder.c_str(), rows));
    ImportSummary look;
    InitImportSummary(look);
    ASSERT_EQ(PreviewLogImport(rows, nullptr, look, TestStore()), ImportDone);
    EXPECT_EQ(look.identicalRows, 1u);
    EXPECT_EQ(look.newRows, 2u);
    ImportSummary wrote;
    InitImportSummary(wrote);
    // The look must not use up the matches it found: writing from the same LogRows has to reach
    // the same counts.
    ASSERT_EQ(WriteLogImport(rows, nullptr, wrote, TestStore()), ImportDone);
    EXPECT_EQ(wrote.newRows, 2u);
    // The new row of 09:00:00 takes the free start of its second and so comes before the stored
    // one at 250 milliseconds. At 09:00:01 the start is taken, so the new row moves on by one
    // millisecond.
    EXPECT_EQ(Describe(Rows(ReadRowsElsewhere(path_))),
              Describe({{Ticks(2025, 6, 1, 9, 0, 0), "a", 1, 2, "b", 2, 0},
                        {Ticks(2025, 6, 1, 9, 0, 0, 250), "a", 1, 2, "b", 2, 0},
                        {Ticks(2025, 6, 1, 9, 0, 1, 0), "a", 1, 2, "c", 2, 0},
                        {Ticks(2025, 6, 1, 9, 0, 1, 1), "a", 1, 2, "b", 2, 0}}));
    ReleaseImportSummary(look);
    ReleaseImportSummary(wrote);
    ReleaseLogRows(rows);
}

}  // namespace

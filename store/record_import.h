// Taking the rows of another trackrecord file, or of the daily CSV logs,
// into the current database. Every import is looked at first (nothing is
// written), then written in one transaction of the current connection
// through the ordinary insert, so this connection's TEMP triggers carry the
// new rows into every kept sum. The other file is only ever read, through a
// read-only connection of its own.
#pragma once

#include <sqlite3.h>

#include "base/match_record.h"
#include "base/texts.h"
#include "store/record_journal.h"

// Why another file cannot be taken in; ImportSourceReady when it can.
enum ImportSourceState {
    ImportSourceReady,
    ImportSourceMissing,      // no file at that path, or it cannot be opened
    ImportSourceNotDatabase,  // not an SQLite database at all
    ImportSourceDamaged,      // an SQLite file whose pages are broken
    ImportSourceForeign,      // a database without a usable trackrecord table
    ImportSourceBusy,         // another program holds it locked beyond the wait
    ImportSourceSameFile,     // the file that is current
    ImportSourceNoCurrent,    // no current database to take it in
};

// A row of the other file whose timestamp is already taken here by a row
// with other fields; placed is where it goes when conflicts are taken in.
struct ImportConflict {
    MatchRecord incoming;
    MatchRecord stored;
    int64_t placed;
};

// A log line that could not be read: its file, its line number, why.
struct ImportLineProblem {
    char file[260];
    uint32_t line;
    TextId reason;
};

// What an import found, or did. The conflict list keeps the first
// kListedConflicts; conflictRows counts them all.
const uint32_t kListedConflicts = 1000;
const uint32_t kListedProblems = 1000;
struct ImportSummary {
    uint32_t sourceRows;     // rows (or lines) read
    uint32_t newRows;        // not here yet: written
    uint32_t identicalRows;  // already here with the same fields: skipped
    uint32_t conflictRows;   // same timestamp, other fields: written only when asked
    uint32_t unusableRows;   // values that no match can hold, broken lines: skipped
    uint32_t writtenRows;    // rows actually stored (after a write)
    FixedArray<ImportConflict> conflicts;
    FixedArray<ImportLineProblem> problems;
};
void InitImportSummary(ImportSummary& summary);
void ReleaseImportSummary(ImportSummary& summary);

enum ImportOutcome { ImportDone, ImportCancelled, ImportFailed };

// An opened other trackrecord file, read-only.
struct ImportDatabase {
    sqlite3* db;
    sqlite3_stmt* rows;   // every row in timestamp order; null for a file with no table yet
    sqlite3_stmt* probe;  // whether a timestamp is taken in the file
    uint32_t total;
    int failure;          // SQLite's result when a read failed
};

// Opens the file (system code page path) for reading with the checks an
// open makes; on anything but ImportSourceReady nothing stays open.
ImportSourceState OpenImportDatabase(const char* path, ImportDatabase& source, const Store& store);
void CloseImportDatabase(ImportDatabase& source);

// Looks at every row of the other file against the current database;
// writes nothing. ImportFailed when a read failed (a damaged page, a lock).
ImportOutcome PreviewDatabaseImport(ImportDatabase& source, const ImportProgress* progress, ImportSummary& summary,
                                    Store& store);
// Writes the new rows (and, with takeConflicts, each conflict at the nearest
// free millisecond after its own timestamp) in one transaction, and puts the
// rows it stored on the journal as one step. Cancelled or failed: rolled
// back, nothing written, journal unchanged.
ImportOutcome WriteDatabaseImport(ImportDatabase& source, bool takeConflicts, const ImportProgress* progress,
                                  ImportSummary& summary, Store& store);

// True when both paths name one file (the same file reached by two names
// included); false when either cannot be looked at.
bool SameFile(const char* pathA, const char* pathB);

// The rows of the daily CSV logs, in time order, and the lines that could
// not be read.
struct LogRows {
    FixedArray<MatchRecord> records;
    FixedArray<ImportLineProblem> problems;
    uint32_t lines;
};
void InitLogRows(LogRows& rows);
void ReleaseLogRows(LogRows& rows);
// Reads one log file whose day is given by its name (YYYYMMDD.csv); false
// when the file cannot be opened or its name is no date.
bool ReadLogFile(const char* path, LogRows& rows);
// Reads every YYYYMMDD.csv of the folder; false when the folder cannot be listed.
bool ReadLogFolder(const char* folder, LogRows& rows);
// Puts the rows read in time order (stable: a day's lines keep their order).
void SortLogRows(LogRows& rows);

// The same look and write for log lines: a line is the stored match when a
// row whose timestamp falls in the line's second has identical fields; a new
// one goes in at the start of its second or the nearest free millisecond
// after it. Log lines never conflict.
ImportOutcome PreviewLogImport(const LogRows& rows, const ImportProgress* progress, ImportSummary& summary,
                               Store& store);
ImportOutcome WriteLogImport(const LogRows& rows, const ImportProgress* progress, ImportSummary& summary,
                             Store& store);

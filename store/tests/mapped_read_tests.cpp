// The file mapped in windows: pages handed out from bounded windows, the
// ordinary read where a window cannot serve, and long reads of the table
// through small windows, where rows and their overflow pages lie across
// window boundaries, answering as reads without any map do.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/match_record.h"
#include "store/history_snapshot.h"
#include "store/mapped_read.h"
#include "store/queries.h"
#include "store/trackrecord_db.h"
#include "store/tests/store_fixture.h"
#include "tests/support/fixture_database.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;

namespace {

const uint32_t kWindow = 64 * 1024;
const int kPage = 4096;

// A plain file opened as a main database through the windowed VFS, so its
// methods can be called one by one.
class WindowedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMappedWindowBytes(kWindow);
        ResetMappedReadCounts();
        path_ = dir_.File("pages.bin");
        Grow(5 * kWindow + kWindow / 2);
        vfs_ = sqlite3_vfs_find(MappedReadVfs());
        ASSERT_NE(vfs_, nullptr);
        file_ = static_cast<sqlite3_file*>(malloc(vfs_->szOsFile));
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_DB;
        std::string utf8 = testing_support::Utf8Path(path_);
        ASSERT_EQ(vfs_->xOpen(vfs_, utf8.c_str(), file_, flags, &flags), SQLITE_OK);
        opened_ = true;
        SetLimit(1 << 30);
    }
    void TearDown() override {
        if (opened_) file_->pMethods->xClose(file_);
        free(file_);
        SetMappedWindowBytes(0);
        EXPECT_EQ(MappedReadCounts().bytesMappedNow, 0u) << "a window outlived its file";
    }
    // Every byte tells its own offset, so a page read from the wrong place shows.
    void Grow(uint32_t size) {
        std::string bytes(size - size_, '\0');
        for (uint32_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(((size_ + i) / 4) * 2654435761u >> 24);
        HANDLE h = CreateFileA(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                               0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
        ASSERT_EQ(written, bytes.size());
        size_ = size;
    }
    void SetLimit(sqlite3_int64 limit) { file_->pMethods->xFileControl(file_, SQLITE_FCNTL_MMAP_SIZE, &limit); }
    void* Fetch(sqlite3_int64 offset, int amount = kPage) {
        void* page = reinterpret_cast<void*>(1);
        EXPECT_EQ(file_->pMethods->xFetch(file_, offset, amount, &page), SQLITE_OK);
        if (page) {
            std::string read(amount, '\0');
            EXPECT_EQ(file_->pMethods->xRead(file_, &read[0], amount, offset), SQLITE_OK);
            EXPECT_EQ(memcmp(page, read.data(), amount), 0) << "the map shows other bytes at " << offset;
        }
        return page;
    }
    void Unfetch(sqlite3_int64 offset, void* page) { file_->pMethods->xUnfetch(file_, offset, page); }

    testing_support::TempDir dir_;
    std::string path_;
    uint32_t size_ = 0;
    sqlite3_vfs* vfs_ = nullptr;
    sqlite3_file* file_ = nullptr;
    bool opened_ = false;
};

TEST_F(WindowedFileTest, PagesComeFromTheirWindowOrAreLeftToTheOrdinaryRead) {
    struct Case {
        const char* what;
        sqlite3_int64 offset;
        int amount;
        bool mapped;
    } cases[] = {
        {"first page", 0, kPage, true},
        {"last page of the first window", kWindow - kPage, kPage, true},
        {"first page of the second window", kWindow, kPage, true},
        {"a range across the first boundary", kWindow - kPage / 2, kPage, false},
        {"a range across the third boundary", 3 * kWindow - 8, kPage, false},
        {"last page of the file, in a shorter window", 5 * kWindow + kWindow / 2 - kPage, kPage, true},
        {"a page past the end of the file", 5 * kWindow + kWindow / 2, kPage, false},
    };
    for (const Case& c : cases) {
        void* page = Fetch(c.offset, c.amount);
        EXPECT_EQ(page != nullptr, c.mapped) << c.what;
        if (page) Unfetch(c.offset, page);
    }
    EXPECT_LE(MappedReadCounts().bytesMappedPeak, kMappedWindowCount * kWindow);
}

TEST_F(WindowedFileTest, WindowsInUseStayAndTheirNumberIsBounded) {
    std::vector<std::pair<sqlite3_int64, void*>> held;
    for (int w = 0; w < kMappedWindowCount; ++w) {
        sqlite3_int64 offset = w * kWindow + kPage;
        void* page = Fetch(offset);
        ASSERT_NE(page, nullptr) << "window " << w;
        held.push_back({offset, page});
    }
    // Every slot holds a page SQLite still uses: a fifth window is not made.
    EXPECT_EQ(Fetch(kMappedWindowCount * kWindow), nullptr);
    // Another page of a window in use comes from it.
    void* again = Fetch(2 * kWindow + 5 * kPage);
    ASSERT_NE(again, nullptr);
    Unfetch(2 * kWindow + 5 * kPage, again);
    // A window let go makes room; the pages held elsewhere still read right.
    Unfetch(held[1].first, held[1].second);
    void* fifth = Fetch(kMappedWindowCount * kWindow);
    ASSERT_NE(fifth, nullptr);
    for (int w : {0, 2, 3}) {
        std::string read(kPage, '\0');
        ASSERT_EQ(file_->pMethods->xRead(file_, &read[0], kPage, held[w].first), SQLITE_OK);
        EXPECT_EQ(memcmp(held[w].second, read.data(), kPage), 0) << "window " << w;
    }
    MappedReadStats counts = MappedReadCounts();
    EXPECT_EQ(counts.bytesMappedNow, kMappedWindowCount * kWindow);
    EXPECT_LE(counts.bytesMappedPeak, kMappedWindowCount * kWindow);
    // The read ends: windows go as their pages come back.
    SetLimit(0);
    Unfetch(kMappedWindowCount * kWindow, fifth);
    for (int w : {0, 2, 3}) Unfetch(held[w].first, held[w].second);
    EXPECT_EQ(MappedReadCounts().bytesMappedNow, 0u);
}

TEST_F(WindowedFileTest, AFileThatGrewShowsItsNewPagesAndAnUnmapDropsUnusedWindows) {
    sqlite3_int64 tail = 5 * kWindow + kWindow / 2;
    void* last = Fetch(tail - kPage);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Fetch(tail), nullptr);
    Grow(6 * kWindow);
    void* grown = Fetch(tail);
    ASSERT_NE(grown, nullptr);
    Unfetch(tail, grown);
    Unfetch(tail - kPage, last);
    EXPECT_GT(MappedReadCounts().bytesMappedNow, 0u);
    // SQLite's word that another program may have changed the file.
    Unfetch(0, nullptr);
    EXPECT_EQ(MappedReadCounts().bytesMappedNow, 0u);
}

// Rows with names long enough to run over onto overflow pages, so that rows
// and their overflow chains cross the boundaries of 64 KB windows.
class WindowedTableTest : public StoreTest {
protected:
    void SetUp() override {
        SetMappedWindowBytes(kWindow);
        StoreTest::SetUp();
        std::vector<testing_support::FixtureRow> rows;
        for (int i = 0; i < 2500; ++i) {
            std::string own = i % 7 == 3 ? std::string(6000 + i % 5000, 'a' + i % 26) : "me";
            rows.push_back({100000 + i * 10000LL, own, i % 15, i % 3 == 0 ? 0 : 2, "op" + std::to_string(i % 40),
                            (i * 7) % 15, i % 3 == 0 ? 2 : 1});
        }
        ASSERT_TRUE(testing_support::WriteFixtureDatabase(path_, rows));
        ResetMappedReadCounts();
    }
    void TearDown() override {
        StoreTest::TearDown();
        SetMappedWindowBytes(0);
    }
};

TEST_F(WindowedTableTest, LongReadsAcrossManySmallWindowsAnswerAsTheStatements) {
    long long fileBytes = testing_support::ScalarElsewhere(path_, "PRAGMA page_count") *
                          testing_support::ScalarElsewhere(path_, "PRAGMA page_size");
    ASSERT_GT(fileBytes, 20LL * kWindow);

    BeginTransaction(TestStore());
    MatchupMatrix kept;
    ASSERT_TRUE(QueryMatchupMatrix(nullptr, 0, kept, TestStore()));
    HistorySnapshot* history = TakeHistorySnapshot(nullptr, 0, 0, TestStore());
    MappedReadStats counts = MappedReadCounts();
    MatchupMatrix scanned;
    ASSERT_TRUE(ScanMatchupMatrix(nullptr, 0, scanned, TestStore()));
    for (int own = 0; own < kCharacterCount; ++own) {
        for (int opponent = 0; opponent < kCharacterCount; ++opponent) {
            EXPECT_EQ(kept.cells[own][opponent].wins, scanned.cells[own][opponent].wins)
                << own << " against " << opponent << " won";
            EXPECT_EQ(kept.cells[own][opponent].losses, scanned.cells[own][opponent].losses)
                << own << " against " << opponent << " lost";
        }
    }
    EndTransaction(false, TestStore());

    std::vector<int64_t> stamps;
    for (uint32_t i = 0; i < HistoryRowCount(history); ++i) stamps.push_back(HistoryTimestampAt(history, i));
    ReleaseHistorySnapshot(history);
    std::sort(stamps.begin(), stamps.end());
    EXPECT_EQ(stamps, testing_support::StoredTimestamps(path_));

    // The reads went through the windows, many of them, never more at once
    // than the bound, and none is left when the reads are done.
    EXPECT_GT(counts.pagesMapped, static_cast<uint64_t>(fileBytes / kPage));
    EXPECT_GE(counts.windowsMade, static_cast<uint32_t>(fileBytes / kWindow));
    EXPECT_LE(counts.bytesMappedPeak, kMappedWindowCount * kWindow);
    EXPECT_EQ(MappedReadCounts().bytesMappedNow, 0u);
}

}  // namespace

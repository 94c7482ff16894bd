/*
 * Turns small sets of matches into a matchup page and checks that page as its readers meet it: the
 * table by grid position, the text byte for byte. The fixture writes matches into the test
 * database, queries the matrix and hands it to the exporter; the page read back from disk is laid
 * out on a grid, so that a test can ask for the cell at a given row and column even where cells
 * span several. Other tests export straight to a chosen path, to cover very deep folders, files
 * that cannot be written and folders with Japanese names.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "base/file_path.h"
#include "base/texts.h"
#include "store/html_export.h"
#include "store/queries.h"
#include "store/tests/store_fixture.h"
#include "store/trackrecord_db.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

struct TableCell {
    std::string tag;  // TD or TH
    std::string text;
    int column;  // first grid column it covers
};

// Lays the cells of every row on a grid the way a browser does, carrying
// rowspans down; gives each row's width and its cells with their columns.
struct Grid {
    std::vector<int> widths;
    std::vector<std::vector<TableCell>> rows;
};

// Matches in either case because the page writes both COLSPAN and rowspan. A cell without the
// attribute covers one column or row.
int Span(const std::string& attributes, const char* name) {
    std::smatch m;
    std::regex re(std::string(name) + "=\"(\\d+)\"", std::regex::icase);
    return std::regex_search(attributes, m, re) ? std::stoi(m[1]) : 1;
}

// Works row by row. Columns held by a rowspan from above are marked first, then each cell takes
// the next free ones. With a first cell of rowspan 2, the following row has column 0 taken, so its
// first own cell starts at column 1.
Grid Lay(const std::string& html) {
    Grid grid;
    std::vector<int> carried(80, 0);  // rows still covered per column
    // The dot does not match line breaks in this regex grammar, so a row is found only if it is
    // written without any.
    std::regex rowRe("<TR>(.*?)</TR>");
    std::regex cellRe("<(TD|TH)([^>]*)>(.*?)</\\1>", std::regex::icase);
    std::string body = html;
    for (std::sregex_iterator r(body.begin(), body.end(), rowRe), end; r != end; ++r) {
        std::string row = (*r)[1];
        std::vector<TableCell> cells;
        std::vector<bool> taken(80, false);
        for (int c = 0; c < 80; ++c) {
            if (carried[c] > 0) {
                taken[c] = true;
                --carried[c];
            }
        }
        int column = 0;
        for (std::sregex_iterator k(row.begin(), row.end(), cellRe); k != end; ++k) {
            while (taken[column]) ++column;
            int cols = Span((*k)[2], "colspan"), rows = Span((*k)[2], "rowspan");
            cells.push_back({(*k)[1], (*k)[3], column});
            // A cell never overlaps one carried down from above: it takes
            // the next free columns, so a cell too wide pushes the rest out.
            for (int n = 0; n < cols; ++n) {
                while (taken[column]) ++column;
                taken[column] = true;
                // This row is already covered, so rowspan 2 leaves 1 for the next row and an
                // ordinary cell leaves 0.
                carried[column] = rows - 1;
                ++column;
            }
        }
        int width = 0;
        for (int c = 0; c < 80; ++c) {
            if (taken[c]) width = c + 1;
        }
        grid.widths.push_back(width);
        grid.rows.push_back(cells);
    }
    return grid;
}

// The text of the cell that starts at the given grid column, or "" if none does.
std::string At(const std::vector<TableCell>& row, int column) {
    for (const TableCell& c : row) {
        if (c.column == column) return c.text;
    }
    return "";
}

// The page carries the Japanese names whatever the program's language, so the expected ones are
// asked for in Japanese too.
std::string Own(int c) { return CharacterShortNameIn(Language::Japanese, c); }

}  // namespace

class HtmlExportTest : public StoreTest {
protected:
    // A win is written as 2-0 and a loss as 1-2. The page counts matches, not rounds: one win and
    // two losses must give 1 and 2, where the round sums would be 4 and 4.
    void AddGames(int own, int opponent, int wins, int losses) {
        std::vector<testing_support::FixtureRow> written;
        for (int i = 0; i < wins + losses; ++i) {
            written.push_back({next_ += 10000, "", own, i < wins ? 2 : 1, "", opponent, i < wins ? 0 : 2});
        }
        ASSERT_TRUE(testing_support::WriteFixtureDatabase(path_, written));
    }
    // The ASSERT macros cannot stand in a function that returns a value, so failures here are only
    // noted and the test goes on with what is on disk.
    std::string Export() {
        std::string out = dir_.File("table.html");
        MatchupMatrix matrix;
        EXPECT_TRUE(QueryMatchupMatrix(nullptr, 0, matrix, TestStore()));
        EXPECT_TRUE(ExportMatrixHtml(out.c_str(), matrix));
        return ReadFileBytes(out);
    }
    // The last timestamp given out. It keeps rising over several AddGames calls, a millisecond a
    // row, so that no row repeats an earlier one's.
    int64_t next_ = 0;
};

TEST_F(HtmlExportTest, EveryRowSpansThirtyThreeColumnsAndRatesRoundHalfUp) {
    AddGames(0, 1, 1, 2);
    AddGames(0, 2, 2, 1);
    // 1 of 32 is exactly 3.125%, the case that tells rounding half up (3.13) from half to even
    // (3.12).
    AddGames(1, 3, 1, 31);
    AddGames(14, 14, 3, 0);
    std::string html = Export();
    EXPECT_EQ(html.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(html.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                         "\"http://www.w3.org/TR/html4/loose.dtd\"><HTML><HEAD><TITLE></TITLE>",
                         0),
              0u);
    EXPECT_NE(html.find("content=\"text/html; charset=Shift_JIS\""), std::string::npos);
    EXPECT_NE(html.find("TABLE{width:96em;empty-cells:hide;}"), std::string::npos);
    EXPECT_EQ(html.substr(html.size() - 22), "</TABLE></BODY></HTML>");

    Grid grid = Lay(html);
    // One header row, two rows for each of 15 characters (counts, then rates) and two total rows:
    // 33. The 33 columns are the name, two for each opponent and two for the subtotal.
    ASSERT_EQ(grid.rows.size(), 1u + 2 * 15 + 2);
    for (size_t i = 0; i < grid.widths.size(); ++i) EXPECT_EQ(grid.widths[i], 33) << "row " << i;

    // Header: empty corner, the short names in id order, the subtotal.
    const std::vector<TableCell>& header = grid.rows[0];
    EXPECT_EQ(At(header, 0), "");
    for (int c = 0; c < 15; ++c) EXPECT_EQ(At(header, 1 + 2 * c), Own(c));
    EXPECT_EQ(At(header, 31), "小計");

    struct Expected {
        int own, opponent;
        const char *wins, *losses, *rate;
    };
    const Expected pairs[] = {
        {0, 1, "1", "2", "33.33%"},  {0, 2, "2", "1", "66.67%"},  {1, 3, "1", "31", "3.13%"},
        {14, 14, "3", "0", "100.00%"}, {0, 3, "0", "0", "--.--%"}, {7, 7, "0", "0", "--.--%"},
    };
    for (const Expected& e : pairs) {
        SCOPED_TRACE(testing::Message() << e.own << " vs " << e.opponent);
        // Character 14 has its counts in row 29 and its rates in row 30. A rate covers both count
        // columns, so it is looked up at the wins column.
        const std::vector<TableCell>& counts = grid.rows[1 + 2 * e.own];
        const std::vector<TableCell>& rates = grid.rows[2 + 2 * e.own];
        EXPECT_EQ(At(counts, 0), Own(e.own));
        EXPECT_EQ(At(counts, 1 + 2 * e.opponent), e.wins);
        EXPECT_EQ(At(counts, 2 + 2 * e.opponent), e.losses);
        EXPECT_EQ(At(rates, 1 + 2 * e.opponent), e.rate);
    }
    // Subtotals per own character: 3-3, 1-31, nothing, 3-0.
    const std::map<int, std::vector<std::string>> subtotals = {
        {0, {"3", "3", "50.00%"}}, {1, {"1", "31", "3.13%"}}, {5, {"0", "0", "--.--%"}}, {14, {"3", "0", "100.00%"}}};
    for (const auto& s : subtotals) {
        EXPECT_EQ(At(grid.rows[1 + 2 * s.first], 31), s.second[0]);
        EXPECT_EQ(At(grid.rows[1 + 2 * s.first], 32), s.second[1]);
        EXPECT_EQ(At(grid.rows[2 + 2 * s.first], 31), s.second[2]);
    }
    // Grand total 7 wins, 34 losses: 7000 / 41 = 17.07%; its header spans both total rows.
    const std::vector<TableCell>& total = grid.rows[31];
    const std::vector<TableCell>& totalRate = grid.rows[32];
    EXPECT_EQ(At(total, 29), "合計");
    EXPECT_EQ(At(total, 31), "7");
    EXPECT_EQ(At(total, 32), "34");
    EXPECT_EQ(At(totalRate, 31), "17.07%");
}

TEST_F(HtmlExportTest, EmptyDatabaseShowsZerosAndNoRateAnywhere) {
    std::string html = Export();
    Grid grid = Lay(html);
    int zeros = 0, noRate = 0;
    for (const auto& row : grid.rows) {
        for (const TableCell& c : row) {
            zeros += c.text == "0";
            noRate += c.text == "--.--%";
        }
    }
    // 450 pair counts, 30 subtotals, 2 grand totals; 225 pair rates, 15 row rates, 1 grand rate.
    EXPECT_EQ(zeros, 482);
    EXPECT_EQ(noRate, 241);
    for (size_t i = 0; i < grid.widths.size(); ++i) EXPECT_EQ(grid.widths[i], 33) << "row " << i;
}

// A page chosen deeper than MAX_PATH characters is written there.
TEST_F(HtmlExportTest, WritesAPageDeeperThanMaxPath) {
    std::string deep = dir_.path();
    FilePath folder;
    ASSERT_TRUE(folder.Assign(deep.c_str()));
    std::vector<std::wstring> made;
    // Four names of 70 characters with their separators add 284, more than MAX_PATH (260) on their
    // own, however short the test folder's path is.
    for (int level = 0; level < 4; ++level) {
        std::string name(70, static_cast<char>('a' + level));
        ASSERT_TRUE(folder.Append(name.c_str()));
        ASSERT_TRUE(CreateDirectoryW(folder.Get(), nullptr));
        made.push_back(folder.Get());
        deep += "\\" + name;
    }
    std::string page = deep + "\\table.html";
    ASSERT_GT(page.size(), static_cast<size_t>(MAX_PATH));
    MatchupMatrix matrix;
    EXPECT_TRUE(QueryMatchupMatrix(nullptr, 0, matrix, TestStore()));
    EXPECT_TRUE(ExportMatrixHtml(page.c_str(), matrix));
    ASSERT_TRUE(folder.Append("table.html"));
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(folder.Get(), GetFileExInfoStandard, &data)) << "no page";
    EXPECT_GT(data.nFileSizeLow, 1000u);
    DeleteFileW(folder.Get());
    // RemoveDirectoryW takes only empty folders, so the deepest goes first.
    for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectoryW(it->c_str());
}

TEST_F(HtmlExportTest, ReplacesAnExistingFileAndReportsWhereNoFileCanBeMade) {
    std::string out = dir_.File("table.html");
    // Anything left of the old contents would show as '#', which the page itself does not use.
    ASSERT_TRUE(WriteFileBytes(out, std::string(40000, '#')));
    MatchupMatrix matrix;
    ASSERT_TRUE(QueryMatchupMatrix(nullptr, 0, matrix, TestStore()));
    EXPECT_TRUE(ExportMatrixHtml(out.c_str(), matrix));
    std::string html = ReadFileBytes(out);
    EXPECT_EQ(html.find('#'), std::string::npos);
    EXPECT_EQ(html.substr(html.size() - 22), "</TABLE></BODY></HTML>");

    std::string nowhere = dir_.File("missing\\table.html");
    EXPECT_FALSE(ExportMatrixHtml(nowhere.c_str(), matrix));
    EXPECT_FALSE(FileExists(nowhere));
    // A file another program holds without sharing, as a browser showing it may.
    HANDLE held = CreateFileA(out.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ExportMatrixHtml(out.c_str(), matrix));
    // Opened with share mode 0, the file could not be read by the next check either until this
    // handle is closed.
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(out), html) << "the held file keeps what it had";
}

// The page is read by others: written into a folder whose name has no form
// in code page 1252, its bytes are the same in either language, with the
// Japanese labels and names in Shift_JIS as its header declares.
TEST_F(HtmlExportTest, ThePageIsTheSameInEitherLanguageWhereverItIsWritten) {
    AddGames(0, 10, 3, 1);
    ASSERT_TRUE(testing_support::MakeFolder(dir_.File("対戦記録")));
    // In Shift_JIS the second byte of both 表 and ソ is 5C, the backslash, so a path taken apart
    // byte by byte would break here.
    ASSERT_TRUE(testing_support::MakeFolder(dir_.File("対戦記録\\表ソ")));
    MatchupMatrix matrix;
    // Queried once, before the language changes, so that a difference between the pages can only
    // come from the export.
    ASSERT_TRUE(QueryMatchupMatrix(nullptr, 0, matrix, TestStore()));
    const Language saved = CurrentLanguage();
    std::string pages[2];
    const Language languages[2] = {Language::Japanese, Language::English};
    for (int i = 0; i < 2; ++i) {
        SetLanguage(languages[i]);
        std::string out = dir_.File(i == 0 ? "対戦記録\\表ソ\\表.html" : "対戦記録\\表ソ\\ソ.html");
        EXPECT_TRUE(ExportMatrixHtml(out.c_str(), matrix));
        pages[i] = ReadFileBytes(out);
    }
    // Reached even when an export fails, as the loop uses EXPECT; later tests then find the
    // language as it was.
    SetLanguage(saved);
    // Two failed exports would give two equal empty strings.
    ASSERT_FALSE(pages[0].empty());
    EXPECT_EQ(pages[1], pages[0]);
    EXPECT_NE(pages[0].find("charset=Shift_JIS"), std::string::npos);
    // Spelled as bytes so that the check holds to Shift_JIS whatever encoding this source is
    // compiled with.
    EXPECT_NE(pages[0].find("<TH COLSPAN=\"2\">\x8f\xac\x8c\x76</TH>"), std::string::npos) << "小計";
    EXPECT_NE(pages[0].find("rowspan=\"2\">\x8d\x87\x8c\x76</TH>"), std::string::npos) << "合計";
    EXPECT_NE(pages[0].find("<TH rowspan=\"2\">\x97\xEC\x96\xB2</TH>"), std::string::npos) << "霊夢";
}

#include "store/html_export.h"
#include "base/texts.h"

#include "base/base.h"
#include "base/match_record.h"
#include "base/win_rate.h"
#include "store/matchup_sums.h"
#include "store/queries.h"

namespace {

// Every row of the table spans this many columns: the header column, 15
// opponent pairs and the subtotal pair.
const int kTableColumns = 1 + 2 * kCharacterCount + 2;
// The empty cell left of the grand total's two-column header and its two counts.
const int kGrandTotalPad = kTableColumns - 4;

void WriteText(FileWriter& out, const char* text) { out.Write(text, static_cast<DWORD>(lstrlenA(text))); }

// Rates as the grid shows them.
void WriteRate(FileWriter& out, int32_t wins, int32_t losses, const char* tail) {
    char rate[16];
    FormatGridRate(rate, wins, losses);
    out.Print("<TD colspan=\"2\">%s</TD>", rate);
    WriteText(out, tail);
}

}  // namespace

bool ExportMatrixHtml(const char* path, const MatchupMatrix& matrix) {
    FilePath file;
    FileWriter out;
    if (!file.Assign(path) || out.Open(file, CREATE_ALWAYS) != S_OK) return false;
    WriteText(out,
              "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
              "\"http://www.w3.org/TR/html4/loose.dtd\">");
    out.Print(
        "<HTML><HEAD><TITLE></TITLE><META http-equiv=\"content-type\" content=\"text/html; charset=Shift_JIS\">"
        "<STYLE type=\"text/css\">TABLE{width:%dem;empty-cells:hide;}TH{width:6em;}TD{text-align:center;}</STYLE>"
        "</HEAD><BODY><TABLE border=\"1\"><TR><TH></TH>",
        96);
    for (int c = 0; c < kCharacterCount; ++c) out.Print("<TH colspan=\"2\">%s</TH>", CharacterShortNameIn(Language::Japanese, c));
    // The page is read by others: its labels stay Japanese in either language.
    out.Print("<TH COLSPAN=\"2\">%s</TH></TR>", TextIn(Language::Japanese, kTextHtmlSubtotal));

    for (int r = 0; r < kCharacterCount; ++r) {
        out.Print("<TR><TH rowspan=\"2\">%s</TH>", CharacterShortNameIn(Language::Japanese, r));
        for (int c = 0; c < kCharacterCount; ++c) {
            out.Print("<TD>%d</TD>", matrix.cells[r][c].wins);
            out.Print("<TD>%d</TD>", matrix.cells[r][c].losses);
        }
        WinLoss row = OwnCharacterTotal(matrix, r);
        out.Print("<TD>%d</TD>", row.wins);
        out.Print("<TD>%d</TD>", row.losses);
        WriteText(out, "</TR><TR>");
        for (int c = 0; c < kCharacterCount; ++c) {
            WriteRate(out, matrix.cells[r][c].wins, matrix.cells[r][c].losses, "");
        }
        WriteRate(out, row.wins, row.losses, "</TR>");
    }

    WinLoss total = MatrixTotal(matrix);
    out.Print("<TR><TD colspan=\"%d\"></TD><TH colspan=\"2\" rowspan=\"2\">%s</TH>", kGrandTotalPad,
              TextIn(Language::Japanese, kTextHtmlTotal));
    out.Print("<TD>%d</TD><TD>%d</TD></TR>", total.wins, total.losses);
    // The same width as the row above; the rowspan header fills the rest.
    out.Print("<TR><TD colspan=\"%d\"></TD>", kGrandTotalPad);
    WriteRate(out, total.wins, total.losses, "</TR>");
    WriteText(out, "</TABLE></BODY></HTML>");
    // Every write above reported into the writer; one answer for the whole page.
    return out.Finish() == S_OK;
}

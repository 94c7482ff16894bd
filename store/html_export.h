// Writes a matchup matrix as one Shift_JIS HTML 4.01 table.
#pragma once

struct MatchupMatrix;

// Replaces the file; false when it cannot be created or any part of the page
// does not reach it (a full disk, a file another program holds), and then
// the caller tells the user: the page is not exported.
// The matrix is the one the exporting window shows; no query runs here.
bool ExportMatrixHtml(const char* path, const MatchupMatrix& matrix);

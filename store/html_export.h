// Writes the published matchup matrix as one Shift_JIS HTML 4.01 table.
#pragma once

// Replaces the file; false when it cannot be created or any part of the page
// does not reach it (a full disk, a file another program holds), and then
// the caller tells the user: the page is not exported.
bool ExportMatrixHtml(const char* path);

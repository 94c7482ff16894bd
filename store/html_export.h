// Writes the published matchup matrix as one Shift_JIS HTML 4.01 table.
#pragma once

// Replaces the file; nothing is written, and nothing reported, when it
// cannot be created.
void ExportMatrixHtml(const char* path);

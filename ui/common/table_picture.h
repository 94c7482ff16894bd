// A clean picture of what a list window shows, drawn by the program: a
// caption line (which database and which period), a line of totals, then
// the list's columns and rows as a table, even rows shaded as the lists
// shade them. Made from a list view's own texts, so the picture shows
// exactly the cells the window shows, whatever is over the window.
#pragma once

#include <windows.h>

#include "store/store.h"

// Colours a reader of the picture can rely on.
const COLORREF kPictureBackground = RGB(255, 255, 255);
const COLORREF kPictureHeader = RGB(228, 228, 236);
const COLORREF kPictureShadedRow = RGB(208, 220, 208);
const COLORREF kPictureLine = RGB(176, 176, 176);

struct TablePicture;

// Reads the list's columns (titles, alignment) and every row's cells. Never
// null; released by ReleaseTablePicture.
TablePicture* TablePictureOfList(HWND list, const char* caption, const char* summary);
// The same from texts the window holds elsewhere: rows x columnCount cells,
// row by row (the widths of the columns are not used: the picture measures).
TablePicture* TablePictureOfTexts(const char* caption, const char* summary, const struct ListColumn* columns,
                                  int columnCount, const char* const* cells, int rows);
void ReleaseTablePicture(TablePicture* picture);

// The picture's size: every column as wide as its widest text.
SIZE TablePictureSize(const TablePicture* picture);
// Where the table's header row and the first row begin (for readers of the
// picture: the header's band and the first row's shade lie below these).
int TablePictureHeaderTop(const TablePicture* picture);
int TablePictureRowHeight(const TablePicture* picture);

// The two commands of the windows' system menus: "画像をコピー" puts the
// list's picture on the clipboard (CF_DIB), "画像を保存…" asks for a file
// name and writes a PNG; a failure is told in a message box owned by the
// window. The caption names the database (its file name) and the period.
void CopyListPicture(HWND window, HWND list, const char* period, const char* summary, const Store& store);
void SaveListPicture(HWND window, HWND list, const char* period, const char* summary, const Store& store);
// The two commands for a picture made by the window (TablePictureOfTexts
// with TablePictureCaption's caption); the picture is released.
void ShareTablePicture(HWND window, TablePicture* picture, bool save);
// "<database file name>　<period>".
void TablePictureCaption(const char* period, char* caption, const Store& store);

// Work a window's first showing would otherwise do while on screen. Under
// Wine every scroll bar drawn on a shown window costs 6-12 ms, and a list
// view first shown with its rows sets its scroll bars up during its first
// paint, each one drawn again at every step of that (about 50 ms of a
// window's opening, at any number of rows). Laid out while its window is
// still hidden, the list draws nothing until the one paint that shows it.
#pragma once

#include <windows.h>

// Lays out a report-view list view (its item metrics and scroll bars) as its
// first paint would, into no screen: call it when its rows, columns and
// size are set and before its window is shown. Harmless on a shown list.
void LayOutListWhileHidden(HWND list);

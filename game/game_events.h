// The main window's reaction to a value event of the watcher.
#pragma once

// A match has ended when the battle mode (selector 2) becomes 4 while the
// scene, read now, is 13 or 14: then the match is recorded (Swr_OnKO). An
// event is believed only when the game's memory shows the same battle mode
// now, and one result screen records one match: after a recorded end,
// further ends are ignored until the battle mode has left 4. Every other
// value event is ignored.
void OnGameValueEvent(int selector, int value);
// The same while matches are not counted (自動カウントしない): records
// nothing, but follows the result screens, so that a match's end seen while
// the switch was on is not recorded after it is turned off, and the next
// match is.
void NoteGameValueEvent(int selector, int value);

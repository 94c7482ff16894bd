// The main window's reaction to a value event of the watcher.
#pragma once

// A match has ended when the battle mode (selector 2) becomes 4 while the
// scene, read now, is 13 or 14: then the match is recorded (Swr_OnKO). An
// event is believed only when the game's memory shows battle mode 4 now and
// the watcher has seen a match end that was not taken yet, so one end
// records one match however often it is announced. Every other value event
// is ignored.
void OnGameValueEvent(int selector, int value);
// The same while matches are not counted (自動カウントしない): records
// nothing, but takes the end, so that an end seen while the switch was on is
// not recorded after it is turned off.
void NoteGameValueEvent(int selector, int value);

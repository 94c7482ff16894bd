// The main window's reaction to a value event of the watcher.
#pragma once

// A match has ended when the battle mode (selector 2) becomes 4 while the
// scene, read now, is 13 or 14: then the match is recorded (Swr_OnKO).
// Every other value event is ignored.
void OnGameValueEvent(int selector, int value);

// The main window's reaction to a value event of the watcher.
#pragma once

#include "base/settings.h"
#include "store/store.h"

// A match has ended when the battle mode (selector 2) becomes 4 while the
// scene is 13 or 14: then the match is recorded (Swr_OnKO). Both are what the
// watcher read when it saw the end, together with the whole result, so an
// end handled late is still recorded with its own values. The event only
// says that an end may wait: every end the watcher saw and nobody took yet
// is taken, each once, however often or however late it is announced. An
// end seen when the game was found on its result screen, and remembered as
// taken before (the program restarted while the result showed), is not
// taken again. Every other value event is ignored.
// Answers how many matches recorded at this event lost their CSV log line,
// for the shell to tell.
int OnGameValueEvent(const ProgramSettings& settings, Store& store, int selector, int value);
// 自動カウントしない: while matches are not counted, ends are still taken
// but not recorded. What counts is the switch at the moment the watcher saw
// the end, not when its message is handled: an end seen while the switch
// was on is not recorded after it is turned off, and the other way round.
void SetMatchCounting(bool on);

// Takes every end the watcher saw whose message has not been handled yet,
// as its message would; for the program's end, once the watcher is stopped.
// Answers, as OnGameValueEvent does, how many lost their CSV log line.
int TakeWaitingMatchEnds(const ProgramSettings& settings, Store& store);

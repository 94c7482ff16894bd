// The program's name as the tray tip and the statistics windows' titles show it.
#pragma once

#define PROGRAM_TITLE "Lumbreval Rev.1008 Test 勝手に改造Ver"

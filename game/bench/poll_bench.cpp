// Prints what one tick of the watcher costs in reads of the other process:
// every polled selector read from the simulated game, many times over, with
// the default address profile (no SwrAddr.ini beside this program's folder
// of choice). A figure for the record, not a check.
//
//   poll_bench [POLLS]     (default 500, at least 1)
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/settings.h"
#include "app/static_objects.h"
#include "game/address_profile.h"
#include "game/game_reader.h"
#include "game/game_watcher.h"
#include "tests/support/sim_game.h"
#include "tests/support/test_support.h"

using testing_support::SimGame;
using testing_support::TempDir;

namespace {

double Microseconds() {
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1e6 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool Send(SimGame& game, const std::string& line) {
    std::string reply;
    if (game.Send(line, &reply)) return true;
    printf("the simulated game refused \"%s\": %s\n", line.c_str(), reply.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    RunStaticConstructors();
    int polls = argc > 1 ? atoi(argv[1]) : 500;
    if (polls < 1) {
        printf("usage: poll_bench [POLLS]\n");
        return 2;
    }
    // An empty folder: the default addresses, as most players have them.
    TempDir folder;
    SwrAddressProfile profile = LoadSwrAddressProfile(folder.path().c_str());
    SimGame game;
    if (!game.Start("--title \"" + SimGame::UniqueTitle() + "\"")) {
        printf("the simulated game did not start (%s)\n", SimGame::ProgramPath().c_str());
        return 1;
    }
    // With a peer record and a destination, every chain is followed to its end.
    if (!Send(game, "set peerend 0") || !Send(game, "set targetfamily 2")) return 1;
    HANDLE process = OpenProcess(kGameProcessAccess, FALSE, game.pid());
    if (!process) {
        printf("cannot open the simulated game's process\n");
        return 1;
    }
    AttachGameProcess(process, profile);
    // A figure of failed reads would be worth nothing: the game must answer first.
    if (!Send(game, "set scene 13") || ReadGameValue(SceneId) != 13) {
        printf("the reader does not see the simulated game\n");
        return 1;
    }

    // Five rounds; the median keeps one disturbed round from setting the figure.
    std::vector<double> rounds;
    uint32_t sum = 0;
    for (int round = 0; round < 5; ++round) {
        double start = Microseconds();
        for (int p = 0; p < polls; ++p) {
            for (uint32_t s = 0; s < kPolledValueCount; ++s) sum += ReadGameValue(s);
        }
        rounds.push_back((Microseconds() - start) / polls);
    }
    DetachGameProcess();
    std::sort(rounds.begin(), rounds.end());
    printf("one poll of the %u selectors, median of 5 rounds of %d polls: %.1f us (min %.1f, max %.1f; sum %u)\n",
           kPolledValueCount, polls, rounds[2], rounds.front(), rounds.back(), sum);
    RunExitFunctions();
    return 0;
}

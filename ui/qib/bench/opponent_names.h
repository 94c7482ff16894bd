#pragma once
#include <string>

// The history both opponent-table benches type into, written by another
// client: names distinct opponents, three matches each, half ASCII
// ("Rival00042"), half Japanese with a 0x5C trail byte ("表示ソ00043"), so the
// search walks both kinds of bytes. One writer, so the two benches measure
// the same table.
bool BuildNames(const std::string& path, int names);

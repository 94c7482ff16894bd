// A recorded history like a player's, for benchmarks and screenshots.
#pragma once

#include <string>

// Writes n matches into a new database file: the local player "Player" with
// three main characters against 300 opponent names, one match every four
// minutes ending an hour ago, about 55% won. False when any insert fails.
bool BuildHistory(const std::string& path, int n);

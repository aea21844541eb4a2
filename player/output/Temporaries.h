// Hidden temporary files beside an output's target, named so that they say
// they are hyplay's and whose: ".NAME.hyplay-PID-START-XXXXXX.tmp", where PID
// is the writing process and START its start time (clock ticks since boot),
// so a process id used again by another process is not taken for the writer.
#pragma once

#include <filesystem>
#include <string>

// The length of ".tmp", after the six characters mkstemps replaces.
inline constexpr int kTemporarySuffixLength = 4;

// A mkstemps() pattern for a temporary beside target.
std::string TemporaryPattern(const std::filesystem::path& target);

// Removes from dir the temporaries of that pattern that are this user's and
// whose writer is gone: no process has the id, or the one that has it started
// at another time. Anything else is left alone.
void RemoveStaleTemporaries(const std::filesystem::path& dir);

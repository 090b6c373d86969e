#pragma once

#include <optional>
#include <string>
#include <vector>

struct ProcessRun {
    double seconds = -1; // wall time from fork to exit; -1 when it failed or did not start
    long peakKilobytes = 0;
    std::string output;
};

// Runs `arguments` with its output kept (or sent to /dev/null), with the open-file limit set to
// `openFiles` when given. A run whose output is kept (our own) keeps its error output too, so
// that a fault it reports shows.
ProcessRun runProcess(const std::vector<std::string>& arguments, bool keepOutput,
                      std::optional<long> openFiles = std::nullopt);

// Writes back and drops the page cache, dentries and inodes (root only).
bool dropPageCache();

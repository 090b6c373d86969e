#pragma once

#include "ListingStore.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The list edition's limits: files per listing, and the mark that FileCount holds once the walk
// stopped at the limit.
inline constexpr std::int32_t kFileLimit = 32767;
inline constexpr std::int32_t kAbortMark = 33333;

struct WalkOptions {
    // Stop adding files once this many are listed (list edition); none for the grid edition.
    std::optional<std::int32_t> fileLimit;
    // Checked once per folder; set it to end the walk early (the window is closing).
    const std::atomic_bool* cancel = nullptr;
    // Called on the walking thread about every tenth of a second: folders read, files listed.
    std::function<void(std::int64_t folders, std::int64_t files)> progress;
};

struct WalkResult {
    std::shared_ptr<ListingStore> store;
    std::int32_t FolderCount = 0; // folders listed
    std::int32_t FileCount = 0;   // files counted against the limit, or kAbortMark once reached
    bool limitReached = false;    // the walk stopped at the file limit
    bool stoppedEarly = false;    // cancelled, or the store is full
};

// Lists every folder and file below `sStartPath`, reading the tree once. Files come in the order
// each folder's files are met, a folder after everything below it, and the start folder's own
// files right after the files of the first folder that has no sub-folders (at the end when it has
// none). Folder sizes are the bytes of every file below the folder. Symbolic links are listed as
// files and never followed. A folder that cannot be read is listed and adds nothing else.
WalkResult sbBrowseAll(const QByteArray& sStartPath, const WalkOptions& options = {});

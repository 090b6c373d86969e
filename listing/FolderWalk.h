#pragma once

#include "ListingStore.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The list edition's limits: files per listing, and the mark that FileCount holds once the walk
// stopped at the limit.
inline constexpr std::int32_t kFileLimit = 32767;
inline constexpr std::int32_t kAbortMark = 33333;

// Threads that read folders when the options name none: one per hardware thread.
inline constexpr int kAllThreads = 0;

struct WalkOptions {
    // Stop adding files once this many are listed (list edition); none for the grid edition.
    std::optional<std::int32_t> fileLimit;
    // Set it to end the walk early (the window is closing); checked before every entry read.
    const std::atomic_bool* cancel = nullptr;
    // Called on the walking thread about every `progressInterval`: folders and files listed.
    std::function<void(std::int64_t folders, std::int64_t files)> progress;
    std::chrono::milliseconds progressInterval{100};
    // Threads reading folders: kAllThreads, or a count; 1 reads every folder on the calling
    // thread. The lists come out the same for every count.
    int threads = kAllThreads;
    // Descriptors kept open for folders whose sub-folders are still to be opened; a folder
    // whose descriptor was not kept is reopened from the nearest kept one above it. 0 chooses
    // from the open-file limit, which the walk never changes.
    int keptDescriptors = 0;
    // What the store may hold; smaller only in tests.
    StoreCapacity capacity;
};

struct WalkResult {
    std::shared_ptr<ListingStore> store;
    std::int32_t FolderCount = 0; // folders listed
    std::int32_t FileCount = 0;   // files counted against the limit, or kAbortMark once reached
    bool limitReached = false;    // the walk stopped at the file limit
    bool cutShort = false;        // the store could hold no more: what was listed is kept
    bool cancelled = false;
};

// Lists every folder and file below `sStartPath`, reading the tree once. Files come in the order
// each folder's files are met, a folder after everything below it, and the start folder's own
// files right after the files of the first folder that has no sub-folders (at the end when it has
// none). Folder sizes are the bytes of every file below the folder. Symbolic links are listed as
// files and never followed. A folder that cannot be read is listed and adds nothing else; so is
// a folder that is the same folder as one above it (a bind mount of a folder inside itself).
WalkResult sbBrowseAll(const QByteArray& sStartPath, const WalkOptions& options = {});

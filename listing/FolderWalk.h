#pragma once

#include "ListingStore.h"
#include "WalkProgress.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

// The list edition's limits: files per listing, and the mark that FileCount holds once the walk
// stopped at the limit.
inline constexpr std::int32_t kFileLimit = 32767;
inline constexpr std::int32_t kAbortMark = 33333;

// Threads that read folders when the options name none: three for every four hardware threads
// (two at least).
inline constexpr int kAllThreads = 0;

struct WalkOptions {
    // Stop adding files once this many are listed (list edition); none for the grid edition.
    std::optional<std::int32_t> fileLimit;
    // Set it to end the walk early (stopped, or the window is closing): the walk returns with
    // what it listed within a few milliseconds, also while a folder's read never returns
    // (except with one thread, which reads on the calling thread).
    const std::atomic_bool* cancel = nullptr;
    // Counts of what the readers have read so far, and the folder the walk waits for when that
    // takes long; for a display on another thread.
    std::shared_ptr<WalkProgress> progress;
    // Threads reading folders: kAllThreads, or a count; 1 reads every folder on the calling
    // thread. The lists come out the same for every count.
    int threads = kAllThreads;
    // Descriptors the walk may hold at once, the readers' and the ones kept for folders whose
    // sub-folders are still to be opened (a folder whose descriptor was not kept is reopened
    // from the nearest kept one above it). 0 chooses from the open-file limit, which the walk
    // never changes: what it leaves after the descriptors open now and a share for the rest of
    // the program.
    int descriptors = 0;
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
    // Folders listed without what they hold because no descriptor was to be had (the rest of
    // the program or the system held them all for over a second).
    std::int64_t lostFolders = 0;
};

// Lists every folder and file below `sStartPath`, reading the tree once. Files come in the order
// each folder's files are met, a folder after everything below it, and the start folder's own
// files right after the files of the first folder that has no sub-folders (at the end when it has
// none). Folder sizes are the bytes of every file below the folder. Symbolic links are listed as
// files and never followed. A folder that cannot be read is listed and adds nothing else; so is
// a folder that is the same folder as one above it (a bind mount of a folder inside itself).
WalkResult sbBrowseAll(const QByteArray& sStartPath, const WalkOptions& options = {});

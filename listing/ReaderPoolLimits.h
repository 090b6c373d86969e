#pragma once

#include "FolderRecord.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

// What the reader pool's files share of its bounds.
namespace readerpool {

// How far readers may run ahead of the assembler, in records and in their bytes.
constexpr std::size_t kMaxAhead = 4096;
constexpr std::size_t kMaxAheadBytes = 16u << 20;
// How long a reader waits for a descriptor that nothing in the walk can give back (the rest of
// the program holds them) before it gives the folder up.
constexpr auto kDescriptorPatience = std::chrono::seconds(1);

inline std::size_t recordBytes(const FolderRecord& record)
{
    return record.folders.bytes() + record.files.bytes() + sizeof(FolderRecord);
}

// Kept descriptors leave at least two to the readers, so one can always reopen a folder from
// the start folder and open a sub-folder of it.
inline int keptMaxFor(int descriptors)
{
    return std::clamp(descriptors / 2, 0, std::min(1024, descriptors - 2));
}

} // namespace readerpool

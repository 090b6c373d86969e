#pragma once

#include "ListingStore.h"

#include <cstdint>
#include <memory>

// Builds a listing in memory, shaped like a real disk's: folders nested mostly 8 to 16 deep under
// a random earlier folder, one folder holding about 5% of the files, names of mixed lengths with
// blanks, dots, other scripts and now and then a long one. The same counts always give the same
// listing; no tree on disk is needed.
std::shared_ptr<ListingStore> syntheticListing(std::int64_t folders, std::int64_t files);

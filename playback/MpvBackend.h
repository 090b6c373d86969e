#pragma once

#include "MediaBackend.h"

// The back end that plays through libmpv (FFmpeg's formats). libmpv needs the C locale's
// numbers: the program sets LC_NUMERIC to "C" before the first file plays.
std::unique_ptr<MediaBackend> makeMpvBackend(MediaListener& listener);

#pragma once

#include "MediaBackend.h"

#include <QString>

#include <sys/types.h>

// Why a file given to the player does not play.
struct PlaybackFailure {
    enum class Cause {
        NotAFile,    // a folder, a named pipe, a device or a socket: `mode` says which
        Unreadable,  // it could not be opened: `error` says why
        NotPlayable, // the media library cannot play it: `media` says why
    };
    Cause cause = Cause::NotPlayable;
    mode_t mode = 0;
    int error = 0;
    MediaFailure media;

    bool operator==(const PlaybackFailure&) const = default;
};

// The panel's status line for `failure` of the file named `name`: "Cannot play: " and first what
// it means for the user, then the system's or the library's own words.
QString cannotPlayText(const QString& name, const PlaybackFailure& failure);

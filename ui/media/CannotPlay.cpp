/*
 * Builds the status text from a PlaybackFailure, choosing first by its cause and then, when the
 * media library failed, by the media reason. It keeps no state and reads only the part of the
 * failure that belongs to the cause.
 */
#include "CannotPlay.h"

#include "RegularFile.h"

#include <QtGlobal>

QString cannotPlayText(const QString& name, const PlaybackFailure& failure)
{
    const QString prefix = QStringLiteral("Cannot play: ");
    switch (failure.cause) {
    case PlaybackFailure::Cause::NotAFile:
        return prefix + name + QStringLiteral(" is ") + itemKindText(failure.mode) + u'.';
    case PlaybackFailure::Cause::Unreadable:
        return prefix + QStringLiteral("the file cannot be read. The system says: ") +
               qt_error_string(failure.error) + u'.';
    // The other two causes have returned by now; this one goes on to the media part below.
    case PlaybackFailure::Cause::NotPlayable:
        break;
    }
    const MediaFailure& media = failure.media;
    QString meaning;
    switch (media.reason) {
    case MediaFailure::Reason::NoLibrary:
        meaning = QStringLiteral("the media player of this computer could not be started.");
        break;
    case MediaFailure::Reason::DecoderMissing:
        meaning =
            QStringLiteral("this file is not a sound or video that this computer can play. ") +
            (media.decoder.isEmpty() ? QStringLiteral("No decoder for its format could be started.")
                                     : QStringLiteral("No decoder for \u201c") + media.decoder +
                                           QStringLiteral("\u201d could be started."));
        break;
    case MediaFailure::Reason::NotPlayable:
        meaning = QStringLiteral("this file is not a sound or video that this computer can play.");
        break;
    }
    // Every meaning above ends with its own full stop, so the player's words follow as a second
    // sentence.
    if (media.detail.isEmpty())
        return prefix + meaning;
    return prefix + meaning + QStringLiteral(" The player says: ") + media.detail + u'.';
}

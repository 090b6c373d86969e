#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

// What a file's own tags say; empty where they say nothing.
struct MediaTags {
    QString title;
    QString artist;
    QString album;

    bool operator==(const MediaTags&) const = default;
};

// What a file has to show.
enum class MediaPicture {
    Unknown, // not known yet
    None,    // sound alone
    Cover,   // sound with a cover picture
    Video,
};

// Why the library cannot play a file.
struct MediaFailure {
    enum class Reason {
        NotPlayable,    // not a sound or video the library knows
        DecoderMissing, // no decoder could be started for its sound or pictures
        NoLibrary,      // the library itself could not be started
    };
    Reason reason = Reason::NotPlayable;
    QString detail;  // the library's own words
    QString decoder; // DecoderMissing: the format the decoder was for; empty when it is unknown

    bool operator==(const MediaFailure&) const = default;
};

// What a back end reports. Any thread of the back end may call these; none of them waits for
// more than a short lock of the player's own.
class MediaListener {
public:
    virtual ~MediaListener() = default;

    // The back end has something for serve(): its playback thread calls it soon.
    virtual void wake() = 0;
    virtual void durationKnown(qint64 milliseconds) = 0;
    virtual void positionMoved(qint64 milliseconds) = 0;
    virtual void pausedChanged(bool paused) = 0;
    virtual void seekableChanged(bool seekable) = 0;
    virtual void tagsRead(const MediaTags& tags) = 0;
    virtual void pictureKnown(MediaPicture picture) = 0;
    // The picture to show now (a video frame or the cover), at most the size last asked for.
    virtual void frameReady(const QImage& frame) = 0;
    virtual void failed(const MediaFailure& failure) = 0;
};

// The media library playing one file. It is made, used and destroyed on one playback thread of
// the player's, never on the window's thread: any of its calls may take long or never return.
class MediaBackend {
public:
    virtual ~MediaBackend() = default;

    // Starts playing the open file `fd`; the back end closes it.
    virtual void open(int fd) = 0;
    // Handles what the library has to report, after the listener's wake().
    virtual void serve() = 0;
    virtual void setPaused(bool paused) = 0;
    virtual void seek(qint64 milliseconds) = 0;
    // From 0, silence, to 1, as recorded: the factor the output multiplies the samples by.
    virtual void setVolume(double linear) = 0;
    // The size, in pixels, of the place where the pictures are shown.
    virtual void setPictureSize(QSize pixels) = 0;
};

// Makes a back end that reports to `listener`, which outlives it.
using MediaBackendFactory = std::function<std::unique_ptr<MediaBackend>(MediaListener& listener)>;

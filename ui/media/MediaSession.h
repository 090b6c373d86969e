#pragma once

#include "CannotPlay.h"
#include "MediaBackend.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>

#include <memory>
#include <optional>

// One file played by a back end on a thread of its own, so that nothing the media library does
// can hold up the window. The file is opened there too, and only when it is a regular file.
// Every call here is made, and every signal comes, on the window's thread; none of them waits.
// Destroying the session lets go of the file at once: the thread stops the playing, destroys
// the back end and ends, however long that takes; a back end that never answers holds nothing
// but that thread.
class MediaSession final : public QObject {
    Q_OBJECT
public:
    // Plays `path` at `volume` (a linear factor, as MediaBackend::setVolume takes it).
    MediaSession(const QByteArray& path, const MediaBackendFactory& backend, double volume,
                 QObject* parent = nullptr);
    ~MediaSession() override;

    void setPaused(bool paused);
    void seek(qint64 milliseconds);
    void setVolume(double linear);
    void setPictureSize(QSize pixels);

    // What the back end has told so far. Playing starts at once, so a new session is not paused.
    bool isPaused() const { return m_paused; }
    qint64 duration() const { return m_duration; }
    qint64 position() const { return m_position; }
    bool isSeekable() const { return m_seekable; }
    const MediaTags& tags() const { return m_tags; }
    MediaPicture picture() const { return m_picture; }
    const QImage& frame() const { return m_frame; }
    const std::optional<PlaybackFailure>& failure() const { return m_failure; }

    struct Shared; // what the window's thread and the playback thread share

signals:
    void pausedChanged(bool paused);
    void durationChanged(qint64 milliseconds);
    void positionChanged(qint64 milliseconds);
    void seekableChanged(bool seekable);
    void tagsChanged(const MediaTags& tags);
    void pictureChanged(MediaPicture picture);
    void frameChanged(const QImage& frame);
    void failed(const PlaybackFailure& failure);

private:
    void takeReports();

    std::shared_ptr<Shared> m_shared;
    bool m_paused = false;
    qint64 m_duration = 0;
    qint64 m_position = 0;
    bool m_seekable = false;
    MediaTags m_tags;
    MediaPicture m_picture = MediaPicture::Unknown;
    QImage m_frame;
    std::optional<PlaybackFailure> m_failure;
};

#include "MediaSession.h"

#include "RegularFile.h"

#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// The latest of each command, until the playback thread takes them: only the last volume or
// seek asked for matters.
struct Commands {
    std::optional<double> volume;
    std::optional<QSize> pictureSize;
    std::optional<qint64> seek;
    std::optional<bool> paused;

    bool any() const { return volume || pictureSize || seek || paused; }
};

// The latest of each report, until the window's thread takes them: a position that moved twice
// before the window looked is told once.
struct Reports {
    std::optional<MediaPicture> picture;
    std::optional<MediaTags> tags;
    std::optional<qint64> duration;
    std::optional<bool> seekable;
    std::optional<qint64> position;
    std::optional<bool> paused;
    std::optional<QImage> frame;
    std::optional<PlaybackFailure> failure;
};

} // namespace

struct MediaSession::Shared {
    std::mutex lock;
    std::condition_variable wake; // the playback thread waits on it
    Commands commands;
    bool libraryWoke = false;
    bool ended = false; // the session is gone: stop
    Reports reports;
    MediaSession* receiver = nullptr; // null once the session is gone
    bool delivering = false;          // a takeReports() is on its way to the window's thread

    template <typename Change> void report(Change change)
    {
        const std::lock_guard hold(lock);
        change(reports);
        if (!receiver || delivering)
            return;
        delivering = true;
        QMetaObject::invokeMethod(
            receiver, [session = receiver] { session->takeReports(); }, Qt::QueuedConnection);
    }
};

namespace {

using Shared = MediaSession::Shared;

// Turns what the back end reports into reports for the window; called on the back end's threads.
class SessionListener final : public MediaListener {
public:
    explicit SessionListener(Shared& shared) : m_shared(shared) {}

    void wake() override
    {
        const std::lock_guard hold(m_shared.lock);
        m_shared.libraryWoke = true;
        m_shared.wake.notify_one();
    }
    void durationKnown(qint64 milliseconds) override
    {
        m_shared.report([&](Reports& to) { to.duration = milliseconds; });
    }
    void positionMoved(qint64 milliseconds) override
    {
        m_shared.report([&](Reports& to) { to.position = milliseconds; });
    }
    void pausedChanged(bool paused) override
    {
        m_shared.report([&](Reports& to) { to.paused = paused; });
    }
    void seekableChanged(bool seekable) override
    {
        m_shared.report([&](Reports& to) { to.seekable = seekable; });
    }
    void tagsRead(const MediaTags& tags) override
    {
        m_shared.report([&](Reports& to) { to.tags = tags; });
    }
    void pictureKnown(MediaPicture picture) override
    {
        m_shared.report([&](Reports& to) { to.picture = picture; });
    }
    void frameReady(const QImage& frame) override
    {
        m_shared.report([&](Reports& to) { to.frame = frame; });
    }
    void failed(const MediaFailure& failure) override
    {
        PlaybackFailure why;
        why.media = failure;
        m_shared.report([&](Reports& to) { to.failure = why; });
    }

private:
    Shared& m_shared;
};

void apply(MediaBackend& backend, const Commands& commands)
{
    if (commands.volume)
        backend.setVolume(*commands.volume);
    if (commands.pictureSize)
        backend.setPictureSize(*commands.pictureSize);
    if (commands.seek)
        backend.seek(*commands.seek);
    if (commands.paused)
        backend.setPaused(*commands.paused);
}

// The playback thread: opens the file, plays it until the session is gone, then tears down.
void playFile(const std::shared_ptr<Shared>& shared, const QByteArray& path,
              const MediaBackendFactory& makeBackend)
{
    // Named, so that a look at the process's threads shows what each is for.
    pthread_setname_np(pthread_self(), "playback");
    const OpenedFile file = openRegularFile(path);
    if (file.fd < 0) {
        PlaybackFailure why;
        why.cause =
            file.error != 0 ? PlaybackFailure::Cause::Unreadable : PlaybackFailure::Cause::NotAFile;
        why.error = file.error;
        why.mode = file.mode;
        shared->report([&](Reports& to) { to.failure = why; });
        return;
    }
    {
        const std::lock_guard hold(shared->lock);
        if (shared->ended) {
            ::close(file.fd);
            return;
        }
    }
    SessionListener listener(*shared); // outlives the back end, which reports to it
    std::unique_ptr<MediaBackend> backend = makeBackend(listener);
    Commands commands;
    {
        const std::lock_guard hold(shared->lock);
        commands = std::exchange(shared->commands, {});
    }
    apply(*backend, commands); // the volume before the first sound
    backend->open(file.fd);
    for (;;) {
        bool woke = false;
        {
            std::unique_lock hold(shared->lock);
            shared->wake.wait(hold, [&] {
                return shared->ended || shared->libraryWoke || shared->commands.any();
            });
            if (shared->ended)
                break;
            commands = std::exchange(shared->commands, {});
            woke = std::exchange(shared->libraryWoke, false);
        }
        apply(*backend, commands);
        if (woke)
            backend->serve();
    }
}

} // namespace

MediaSession::MediaSession(const QByteArray& path, const MediaBackendFactory& backend,
                           double volume, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->receiver = this;
    m_shared->commands.volume = volume;
    // Never joined: the thread keeps the shared part alive and ends on its own.
    std::thread(playFile, m_shared, path, backend).detach();
}

MediaSession::~MediaSession()
{
    const std::lock_guard hold(m_shared->lock);
    m_shared->receiver = nullptr;
    m_shared->ended = true;
    m_shared->wake.notify_one();
}

void MediaSession::setPaused(bool paused)
{
    const std::lock_guard hold(m_shared->lock);
    m_shared->commands.paused = paused;
    m_shared->wake.notify_one();
}

void MediaSession::seek(qint64 milliseconds)
{
    const std::lock_guard hold(m_shared->lock);
    m_shared->commands.seek = milliseconds;
    m_shared->wake.notify_one();
}

void MediaSession::setVolume(double linear)
{
    const std::lock_guard hold(m_shared->lock);
    m_shared->commands.volume = linear;
    m_shared->wake.notify_one();
}

void MediaSession::setPictureSize(QSize pixels)
{
    const std::lock_guard hold(m_shared->lock);
    m_shared->commands.pictureSize = pixels;
    m_shared->wake.notify_one();
}

void MediaSession::takeReports()
{
    Reports reports;
    {
        const std::lock_guard hold(m_shared->lock);
        reports = std::exchange(m_shared->reports, {});
        m_shared->delivering = false;
    }
    // The range before the position in it, the kind of picture before the picture.
    if (reports.picture && *reports.picture != m_picture)
        emit pictureChanged(m_picture = *reports.picture);
    if (reports.tags && *reports.tags != m_tags)
        emit tagsChanged(m_tags = *reports.tags);
    if (reports.duration && *reports.duration != m_duration)
        emit durationChanged(m_duration = *reports.duration);
    if (reports.seekable && *reports.seekable != m_seekable)
        emit seekableChanged(m_seekable = *reports.seekable);
    if (reports.position && *reports.position != m_position)
        emit positionChanged(m_position = *reports.position);
    if (reports.paused && *reports.paused != m_paused)
        emit pausedChanged(m_paused = *reports.paused);
    if (reports.frame)
        emit frameChanged(m_frame = *reports.frame);
    // A failure may be told again with more of its reason.
    if (reports.failure && reports.failure != m_failure)
        emit failed(*(m_failure = reports.failure));
}

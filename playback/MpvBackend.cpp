#include "MpvBackend.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// What the back end asks the library for; it tells the changes as events.
enum Observed : uint64_t {
    Duration = 1,
    Position,
    Paused,
    Seekable,
    Metadata,
    AtEnd,
    Width,
    Height
};

// No configuration, scripts, key bindings, terminal or on-screen texts of the library's own;
// pictures through the render API; the first sound output that opens, else none, so that a
// machine without sound still plays (silently, in time). The file stays open at its end, as in
// a player, so that its last picture and its length stay shown.
const std::pair<const char*, const char*> kOptions[] = {
    {"config", "no"},
    {"terminal", "no"},
    {"idle", "yes"},
    {"keep-open", "yes"},
    {"vo", "libmpv"},
    {"ao", "pulse,alsa,null"},
    {"hwdec", "no"},
    {"input-default-bindings", "no"},
    {"osc", "no"},
    {"input-vo-keyboard", "no"},
    {"load-scripts", "no"},
    {"ytdl", "no"},
    {"osd-level", "0"},
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
    {"load-auto-profiles", "no"},
    {"resume-playback", "no"},
    {"save-position-on-quit", "no"},
    {"audio-client-name", "Tavrolin"},
};

qint64 milliseconds(double seconds)
{
    return std::llround(seconds * 1000);
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The value of `key` in a tag map, whatever the case of its key.
QString tag(const mpv_node& map, QLatin1StringView key)
{
    if (map.format != MPV_FORMAT_NODE_MAP)
        return {};
    const mpv_node_list& list = *map.u.list;
    for (int i = 0; i < list.num; ++i) {
        if (QLatin1StringView(list.keys[i]).compare(key, Qt::CaseInsensitive) == 0 &&
            list.values[i].format == MPV_FORMAT_STRING)
            return text(list.values[i].u.string).trimmed();
    }
    return {};
}

// The largest size with the video's proportions that fits the place; the place itself while
// the video's size is not known.
QSize fitted(QSize video, QSize place)
{
    if (video.isEmpty() || place.isEmpty())
        return place;
    return video.scaled(place, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

class MpvBackend final : public MediaBackend {
public:
    explicit MpvBackend(MediaListener& listener);
    ~MpvBackend() override;

    void open(int fd) override;
    void serve() override;
    void setPaused(bool paused) override;
    void seek(qint64 milliseconds) override;
    void setVolume(double linear) override;
    void setPictureSize(QSize pixels) override;

private:
    void handle(const mpv_event& event);
    void propertyChanged(uint64_t id, const mpv_event_property& property);
    void logged(const mpv_event_log_message& message);
    void setVideoSize(int width, int height);
    void wantFrame();
    void renderFrames();

    MediaListener& m_listener;
    mpv_handle* m_mpv;
    mpv_render_context* m_render = nullptr;
    bool m_atEnd = false;
    // Why the file does not play, gathered from the library's events and messages.
    MediaFailure m_failure;
    bool m_failed = false; // told to the listener

    // Pictures are drawn on a thread of their own, as libmpv asks: drawing may wait for the
    // library's threads, which may wait for the playback thread. Shared with it:
    std::mutex m_frameLock;
    std::condition_variable m_frameWanted;
    bool m_newFrame = false; // the library has a new frame
    bool m_redraw = false;   // the last frame is wanted again, at another size
    bool m_stopDrawing = false;
    QSize m_frameSize; // the place frames are drawn for
    QSize m_videoSize; // the video's own size, as shown
    std::thread m_drawing;
};

MpvBackend::MpvBackend(MediaListener& listener) : m_listener(listener), m_mpv(mpv_create())
{
    if (!m_mpv)
        return;
    for (const auto& [name, value] : kOptions)
        mpv_set_option_string(m_mpv, name, value);
    if (mpv_initialize(m_mpv) < 0) {
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    mpv_request_log_messages(m_mpv, "error");
    mpv_set_wakeup_callback(
        m_mpv, [](void* to) { static_cast<MediaListener*>(to)->wake(); }, &m_listener);
    mpv_render_param software[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&m_render, m_mpv, software) >= 0) {
        mpv_render_context_set_update_callback(
            m_render, [](void* self) { static_cast<MpvBackend*>(self)->wantFrame(); }, this);
        m_drawing = std::thread(&MpvBackend::renderFrames, this);
    }
    mpv_observe_property(m_mpv, Duration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, Position, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, Paused, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, Seekable, "seekable", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, Metadata, "metadata", MPV_FORMAT_NODE);
    mpv_observe_property(m_mpv, AtEnd, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, Width, "dwidth", MPV_FORMAT_INT64);
    mpv_observe_property(m_mpv, Height, "dheight", MPV_FORMAT_INT64);
}

MpvBackend::~MpvBackend()
{
    if (m_drawing.joinable()) {
        {
            const std::lock_guard lock(m_frameLock);
            m_stopDrawing = true;
        }
        m_frameWanted.notify_one();
        m_drawing.join();
    }
    // The render context goes before the core it belongs to.
    if (m_render)
        mpv_render_context_free(m_render);
    if (m_mpv)
        mpv_terminate_destroy(m_mpv);
}

void MpvBackend::open(int fd)
{
    if (!m_mpv) {
        ::close(fd);
        m_listener.failed(
            {MediaFailure::Reason::NoLibrary, QStringLiteral("libmpv did not start"), {}});
        return;
    }
    // The library reads the file through the descriptor: it never opens a name of its own.
    const QByteArray source = "fdclose://" + QByteArray::number(fd);
    const char* command[] = {"loadfile", source.constData(), nullptr};
    mpv_command_async(m_mpv, 0, command);
}

void MpvBackend::serve()
{
    if (!m_mpv)
        return;
    for (;;) {
        const mpv_event* event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            return;
        handle(*event);
    }
}

void MpvBackend::handle(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE:
        propertyChanged(event.reply_userdata, *static_cast<mpv_event_property*>(event.data));
        break;
    case MPV_EVENT_LOG_MESSAGE:
        logged(*static_cast<mpv_event_log_message*>(event.data));
        break;
    case MPV_EVENT_FILE_LOADED: {
        // The tracks are chosen by now; a cover is the picture track of a sound file.
        int cover = 0;
        const bool pictures =
            mpv_get_property(m_mpv, "current-tracks/video/albumart", MPV_FORMAT_FLAG, &cover) >= 0;
        m_listener.pictureKnown(!pictures ? MediaPicture::None
                                : cover   ? MediaPicture::Cover
                                          : MediaPicture::Video);
        break;
    }
    case MPV_EVENT_END_FILE: {
        const auto& end = *static_cast<mpv_event_end_file*>(event.data);
        if (end.reason == MPV_END_FILE_REASON_ERROR) {
            m_failed = true;
            m_failure.detail = text(mpv_error_string(end.error));
            m_listener.failed(m_failure);
        }
        break;
    }
    default:
        break;
    }
}

void MpvBackend::propertyChanged(uint64_t id, const mpv_event_property& property)
{
    if (property.format == MPV_FORMAT_NONE)
        return;
    const auto number = [&] { return *static_cast<double*>(property.data); };
    const auto flag = [&] { return *static_cast<int*>(property.data) != 0; };
    const auto whole = [&] { return int(*static_cast<int64_t*>(property.data)); };
    switch (id) {
    case Duration:
        m_listener.durationKnown(milliseconds(number()));
        break;
    case Position:
        m_listener.positionMoved(milliseconds(number()));
        break;
    case Paused:
        m_listener.pausedChanged(flag());
        break;
    case Seekable:
        m_listener.seekableChanged(flag());
        break;
    case Metadata: {
        const auto& tags = *static_cast<mpv_node*>(property.data);
        m_listener.tagsRead({tag(tags, QLatin1StringView("title")),
                             tag(tags, QLatin1StringView("artist")),
                             tag(tags, QLatin1StringView("album"))});
        break;
    }
    case AtEnd:
        m_atEnd = flag();
        break;
    case Width:
        setVideoSize(whole(), -1);
        break;
    case Height:
        setVideoSize(-1, whole());
        break;
    default:
        break;
    }
}

void MpvBackend::logged(const mpv_event_log_message& message)
{
    // "Failed to initialize a decoder for codec 'sonic'." from the sound ("ad") or the picture
    // ("vd") decoder: the name is the format's, empty when the library does not know it.
    static constexpr QLatin1StringView failedDecoder("Failed to initialize a decoder for codec '");
    const QString line = text(message.text);
    if (m_failure.reason == MediaFailure::Reason::DecoderMissing || !line.startsWith(failedDecoder))
        return;
    m_failure.reason = MediaFailure::Reason::DecoderMissing;
    const qsizetype end = line.indexOf(u'\'', failedDecoder.size());
    m_failure.decoder = line.mid(failedDecoder.size(), end - failedDecoder.size());
    // The library's messages come on their own way: the failure may have been told already.
    if (m_failed)
        m_listener.failed(m_failure);
}

void MpvBackend::setVideoSize(int width, int height)
{
    // -1 keeps that side as it was.
    const std::lock_guard lock(m_frameLock);
    m_videoSize =
        QSize(width < 0 ? m_videoSize.width() : width, height < 0 ? m_videoSize.height() : height);
    m_redraw = true;
    m_frameWanted.notify_one();
}

void MpvBackend::setPaused(bool paused)
{
    if (!m_mpv)
        return;
    if (!paused && m_atEnd) {
        // As a player does: play at the end starts again.
        const char* command[] = {"seek", "0", "absolute", nullptr};
        mpv_command_async(m_mpv, 0, command);
    }
    int flag = paused;
    mpv_set_property_async(m_mpv, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvBackend::seek(qint64 milliseconds)
{
    if (!m_mpv)
        return;
    const QByteArray seconds = QByteArray::number(double(milliseconds) / 1000, 'f', 3);
    const char* command[] = {"seek", seconds.constData(), "absolute", nullptr};
    mpv_command_async(m_mpv, 0, command);
}

void MpvBackend::setVolume(double linear)
{
    if (!m_mpv)
        return;
    // The library's volume is a percentage on a cubic curve: the factor is its cube.
    double percent = 100 * std::cbrt(std::clamp(linear, 0.0, 1.0));
    mpv_set_property_async(m_mpv, 0, "volume", MPV_FORMAT_DOUBLE, &percent);
}

void MpvBackend::setPictureSize(QSize pixels)
{
    const std::lock_guard lock(m_frameLock);
    m_frameSize = pixels;
    m_redraw = true;
    m_frameWanted.notify_one();
}

void MpvBackend::wantFrame()
{
    const std::lock_guard lock(m_frameLock);
    m_newFrame = true;
    m_frameWanted.notify_one();
}

void MpvBackend::renderFrames()
{
    bool drawnBefore = false; // until then there is no frame to draw again
    std::unique_lock lock(m_frameLock);
    for (;;) {
        m_frameWanted.wait(lock, [this] { return m_stopDrawing || m_newFrame || m_redraw; });
        if (m_stopDrawing)
            return;
        const bool redraw = m_redraw && drawnBefore;
        m_newFrame = m_redraw = false;
        const QSize size = fitted(m_videoSize, m_frameSize);
        lock.unlock();
        // Asked after every update call, also when nothing is drawn.
        const bool newFrame = mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME;
        if ((newFrame || redraw) && !size.isEmpty()) {
            QImage frame(size, QImage::Format_RGB32);
            int surface[2] = {size.width(), size.height()};
            auto stride = std::size_t(frame.bytesPerLine());
            int dontWait = 0;
            mpv_render_param target[] = {{MPV_RENDER_PARAM_SW_SIZE, surface},
                                         {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
                                         {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                         {MPV_RENDER_PARAM_SW_POINTER, frame.bits()},
                                         {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &dontWait},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            mpv_render_context_render(m_render, target);
            // The fourth byte is left undefined; the image's format has it opaque.
            for (int y = 0; y < frame.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
                for (int x = 0; x < frame.width(); ++x)
                    line[x] |= 0xff000000u;
            }
            drawnBefore = true;
            m_listener.frameReady(frame);
        }
        lock.lock();
    }
}

} // namespace

std::unique_ptr<MediaBackend> makeMpvBackend(MediaListener& listener)
{
    return std::make_unique<MpvBackend>(listener);
}

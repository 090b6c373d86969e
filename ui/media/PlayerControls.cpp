#include "PlayerControls.h"

#include "MediaSession.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

QString playingTimeText(qint64 milliseconds)
{
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2")
            .arg(seconds / 60 % 60, seconds >= 3600 ? 2 : 1, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600)
        return minutesAndSeconds;
    return QString::number(seconds / 3600) + QLatin1Char(':') + minutesAndSeconds;
}

double loudnessFactor(double loudness)
{
    // The inverse of loudness = 1 - 100^-factor, the logarithmic scale of desktop volume
    // controls; the top of the scale is the factor 1 itself.
    if (loudness >= 0.99)
        return 1;
    return -std::log1p(-std::max(loudness, 0.0)) / std::log(100.0);
}

namespace {

// Slider positions are int; milliseconds beyond that (about 24 days) stay at its end.
int sliderValue(qint64 milliseconds)
{
    return int(std::clamp<qint64>(milliseconds, 0, std::numeric_limits<int>::max()));
}

// A slider the left button sets where it is pressed, and drags from there, as players' sliders
// do; the widget style's own pages one step per click.
class JumpingSliderStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        if (hint == SH_Slider_PageSetButtons)
            return Qt::NoButton;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

PlayerControls::PlayerControls(QWidget* parent) : QWidget(parent)
{
    m_playPause = new QToolButton(this);
    m_playPause->setObjectName(QStringLiteral("mediaPlayPause"));
    m_playPause->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_elapsed = new QLabel(playingTimeText(0), this);
    m_elapsed->setObjectName(QStringLiteral("mediaElapsed"));
    m_position = new QSlider(Qt::Horizontal, this);
    m_position->setObjectName(QStringLiteral("mediaPosition"));
    m_position->setToolTip(QStringLiteral("Position"));
    m_position->setAccessibleName(m_position->toolTip());
    m_position->setSingleStep(1000);
    m_position->setPageStep(10000);
    m_total = new QLabel(playingTimeText(0), this);
    m_total->setObjectName(QStringLiteral("mediaTotal"));

    auto* volumeCaption = new QLabel(QStringLiteral("Volume"), this);
    m_volume = new QSlider(Qt::Horizontal, this);
    m_volume->setObjectName(QStringLiteral("mediaVolume"));
    m_volume->setRange(0, 100);
    m_volume->setValue(100);
    m_volume->setSingleStep(5);
    m_volume->setPageStep(20);
    m_volume->setAccessibleName(volumeCaption->text());
    volumeCaption->setBuddy(m_volume);
    // Made after the sliders, so that it is destroyed after them.
    auto* jumping = new JumpingSliderStyle;
    jumping->setParent(this);
    m_position->setStyle(jumping);
    m_volume->setStyle(jumping);

    auto* transport = new QHBoxLayout;
    transport->addWidget(m_playPause);
    transport->addWidget(m_elapsed);
    transport->addWidget(m_position, 1);
    transport->addWidget(m_total);
    auto* loudness = new QHBoxLayout;
    loudness->addWidget(volumeCaption);
    loudness->addWidget(m_volume, 1);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    rows->addLayout(transport);
    rows->addLayout(loudness);

    connect(m_playPause, &QToolButton::clicked, this, [this] {
        if (m_session)
            m_session->setPaused(!m_session->isPaused());
    });
    // The session's own position updates set the slider quietly, so only the user seeks.
    connect(m_position, &QSlider::valueChanged, this, [this](int value) {
        m_elapsed->setText(playingTimeText(value));
        if (m_session)
            m_session->seek(value);
    });
    connect(m_volume, &QSlider::valueChanged, this, [this] {
        if (m_session)
            m_session->setVolume(volumeFactor());
    });
    follow(nullptr);
}

void PlayerControls::follow(MediaSession* session)
{
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (session) {
        connect(session, &MediaSession::pausedChanged, this, &PlayerControls::showPlaying);
        connect(session, &MediaSession::seekableChanged, this, &PlayerControls::showPlaying);
        connect(session, &MediaSession::failed, this, &PlayerControls::showPlaying);
        connect(session, &MediaSession::durationChanged, this, &PlayerControls::showDuration);
        connect(session, &MediaSession::positionChanged, this, &PlayerControls::showPosition);
    }
    showDuration(session ? session->duration() : 0);
    showPosition(session ? session->position() : 0);
    showPlaying();
}

double PlayerControls::volumeFactor() const
{
    return loudnessFactor(m_volume->value() / 100.0);
}

void PlayerControls::showPlaying()
{
    const bool playable = m_session && !m_session->failure();
    const bool playing = playable && !m_session->isPaused();
    // The button names what a press does.
    m_playPause->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_playPause->setIcon(
        style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_playPause->setEnabled(playable);
    m_position->setEnabled(playable && m_session->isSeekable());
}

void PlayerControls::showDuration(qint64 milliseconds)
{
    const QSignalBlocker quiet(m_position);
    m_position->setRange(0, sliderValue(milliseconds));
    m_total->setText(playingTimeText(milliseconds));
}

void PlayerControls::showPosition(qint64 milliseconds)
{
    // While the user drags the knob it shows where the user is going, not where the player is.
    if (m_position->isSliderDown())
        return;
    const QSignalBlocker quiet(m_position);
    m_position->setValue(sliderValue(milliseconds));
    m_elapsed->setText(playingTimeText(milliseconds));
}

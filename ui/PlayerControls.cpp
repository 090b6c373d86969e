/*
 * Joins a row of playback widgets and a volume slider to a media player, in both directions: the
 * player's signals refresh the widgets, and the user's actions on the widgets call the player. The
 * widgets exist before there is a player, so m_player is null until attach, and the code that can
 * run earlier checks for that. Slider positions are milliseconds.
 */
#include "PlayerControls.h"

#include <QAudio>
#include <QAudioOutput>
#include <QBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <limits>

QString playingTimeText(qint64 milliseconds)
{
    // Negative times count as zero and fractions of a second are dropped, so 59,999 ms shows as
    // 0:59.
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2")
            .arg(seconds / 60 % 60, seconds >= 3600 ? 2 : 1, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600)
        return minutesAndSeconds;
    // Hours do not wrap into days: 90,000,000 ms shows as "25:00:00".
    return QString::number(seconds / 3600) + QLatin1Char(':') + minutesAndSeconds;
}

namespace {

// Slider positions are int; milliseconds beyond that (about 24 days) stay at its end.
int sliderValue(qint64 milliseconds)
{
    // The clamp comes before the narrowing to int, which could otherwise turn a long time into a
    // negative position.
    return int(std::clamp<qint64>(milliseconds, 0, std::numeric_limits<int>::max()));
}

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
    // An arrow key moves by one second, a page step by ten.
    m_position->setSingleStep(1000);
    m_position->setPageStep(10000);
    m_total = new QLabel(playingTimeText(0), this);
    m_total->setObjectName(QStringLiteral("mediaTotal"));

    auto* volumeCaption = new QLabel(QStringLiteral("Volume"), this);
    m_volume = new QSlider(Qt::Horizontal, this);
    m_volume->setObjectName(QStringLiteral("mediaVolume"));
    m_volume->setRange(0, 100);
    // Set before valueChanged is connected; attach hands the value to the player later.
    m_volume->setValue(100);
    m_volume->setSingleStep(5);
    m_volume->setPageStep(20);
    m_volume->setAccessibleName(volumeCaption->text());
    volumeCaption->setBuddy(m_volume);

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
        if (!m_player)
            return;
        // The player is asked at each click instead of a state being kept here, so both paused and
        // stopped lead to play.
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        else
            m_player->play();
    });
    // The player's own position updates set the slider quietly, so only the user seeks.
    connect(m_position, &QSlider::valueChanged, this, [this](int value) {
        // The label is set here too because showPosition leaves it alone during a drag.
        m_elapsed->setText(playingTimeText(value));
        if (m_player)
            m_player->setPosition(value);
    });
    connect(m_volume, &QSlider::valueChanged, this, &PlayerControls::applyVolume);
    // Brings the widgets into their state without a player: a disabled Play button and a disabled
    // slider with the range 0 to 0.
    showPlaybackState();
    showDuration(0);
}

void PlayerControls::attach(QMediaPlayer* player)
{
    // Set first, since the methods called below read it.
    m_player = player;
    connect(player, &QMediaPlayer::playbackStateChanged, this, &PlayerControls::showPlaybackState);
    // The button depends on the source and the error as well as on the playback state, so a change
    // of any of the three refreshes it.
    connect(player, &QMediaPlayer::sourceChanged, this, &PlayerControls::showPlaybackState);
    connect(player, &QMediaPlayer::errorOccurred, this, &PlayerControls::showPlaybackState);
    connect(player, &QMediaPlayer::durationChanged, this, &PlayerControls::showDuration);
    connect(player, &QMediaPlayer::positionChanged, this, &PlayerControls::showPosition);
    connect(player, &QMediaPlayer::seekableChanged, m_position, &QSlider::setEnabled);
    // seekableChanged reports only later changes, so the present value is fetched once.
    // showPlaybackState must follow, as it disables the slider again when there is no source.
    m_position->setEnabled(player->isSeekable());
    // Passes on a volume the user may have chosen before the player existed.
    applyVolume();
    showPlaybackState();
}

void PlayerControls::showPlaybackState()
{
    // A player that failed may still call itself playing; nothing plays then.
    const bool playing = m_player && m_player->playbackState() == QMediaPlayer::PlayingState &&
                         m_player->error() == QMediaPlayer::NoError;
    // The button names what a press does.
    m_playPause->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_playPause->setIcon(
        style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_playPause->setEnabled(m_player && !m_player->source().isEmpty() &&
                            m_player->error() == QMediaPlayer::NoError);
    // This only ever disables the slider; enabling it is left to the player's seekable state.
    if (!m_player || m_player->source().isEmpty())
        m_position->setEnabled(false);
}

void PlayerControls::showDuration(qint64 milliseconds)
{
    // A shorter range can pull the slider's value down, say from 90,000 to 60,000, and the
    // valueChanged that follows would seek the player.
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
    // With the slider's signals blocked, its valueChanged handler does not run, so the label needs
    // its own update.
    m_elapsed->setText(playingTimeText(milliseconds));
}

void PlayerControls::applyVolume()
{
    // Without an output the chosen value simply stays in the slider, where the next call finds it.
    if (!m_player || !m_player->audioOutput())
        return;
    // The slider moves as loudness is heard; the output takes a linear factor.
    m_player->audioOutput()->setVolume(QAudio::convertVolume(
        m_volume->value() / 100.0, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale));
}

#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;

// What a player control shows under its picture: play/pause, the position as a slider between
// the elapsed and the total time, and the volume. It follows the player it is given and drives
// it; with no media it shows 0:00 and offers nothing to play.
class PlayerControls final : public QWidget {
    Q_OBJECT
public:
    explicit PlayerControls(QWidget* parent = nullptr);

    // Follows and drives `player` from now on; the player's audio output takes the volume.
    void attach(QMediaPlayer* player);

    QToolButton* playPause() const { return m_playPause; }
    QSlider* position() const { return m_position; }
    QLabel* elapsed() const { return m_elapsed; }
    QLabel* total() const { return m_total; }
    QSlider* volume() const { return m_volume; }

private:
    void showPlaybackState();
    void showDuration(qint64 milliseconds);
    void showPosition(qint64 milliseconds);
    void applyVolume();

    QMediaPlayer* m_player = nullptr;
    QToolButton* m_playPause;
    QSlider* m_position;
    QLabel* m_elapsed;
    QLabel* m_total;
    QSlider* m_volume;
};

// A playing time as a player shows it: "m:ss" below an hour, "h:mm:ss" from an hour on.
QString playingTimeText(qint64 milliseconds);

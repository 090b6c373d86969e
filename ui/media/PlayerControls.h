#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class MediaSession;
class QLabel;
class QSlider;
class QToolButton;

// What a player shows under its picture: play/pause, the position as a slider between the
// elapsed and the total time, and the volume. It follows the session it is given and drives it;
// with none it shows 0:00 and offers nothing to play. A click on a slider puts the knob where
// the click is, and dragging it on from there moves the playing position with it.
class PlayerControls final : public QWidget {
    Q_OBJECT
public:
    explicit PlayerControls(QWidget* parent = nullptr);

    // Follows and drives `session` from now on; null for none. The session takes the volume.
    void follow(MediaSession* session);
    // The volume slider's setting as the output's linear factor.
    double volumeFactor() const;

    QToolButton* playPause() const { return m_playPause; }
    QSlider* position() const { return m_position; }
    QLabel* elapsed() const { return m_elapsed; }
    QLabel* total() const { return m_total; }
    QSlider* volume() const { return m_volume; }

private:
    void showPlaying();
    void showDuration(qint64 milliseconds);
    void showPosition(qint64 milliseconds);

    QPointer<MediaSession> m_session;
    QToolButton* m_playPause;
    QSlider* m_position;
    QLabel* m_elapsed;
    QLabel* m_total;
    QSlider* m_volume;
};

// A playing time as a player shows it: "m:ss" below an hour, "h:mm:ss" from an hour on.
QString playingTimeText(qint64 milliseconds);

// A loudness, from 0 to 1 as a volume control moves, as the linear factor of the samples that
// sounds that loud: the ear hears the factor's logarithm.
double loudnessFactor(double loudness);

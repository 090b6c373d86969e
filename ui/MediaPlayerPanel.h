#pragma once

#include "MediaPlayer.h"

#include <QFrame>
#include <QString>

#include <array>

class ElidedLabel;
class PlayerControls;
class QFile;
class QLabel;
class QMediaPlayer;
class QVideoWidget;

// The window's media player panel: between two "Click to Close" labels, the name of the file,
// its picture (for media that has one), a status line when it cannot be played, and the player's
// controls. Hidden until a file is given to it; a click on the frame or on either label closes
// the player and hides the panel. The panel paints its whole area, so nothing of what lies
// beneath shows through. Its size and place are the window's to set: the controls share whatever
// area it is given and never make it grow.
class MediaPlayerPanel final : public QFrame, public MediaPlayer {
    Q_OBJECT

public:
    // Each edition names its panel and labels its own way.
    struct Names {
        QString frame;     // the frame's object name
        QString label;     // the labels are named label + "(0)" and label + "(1)"
        QString labelText; // both labels' text
        QString toolTip;   // hover text of the frame and both labels; empty for none
    };

    explicit MediaPlayerPanel(const Names& names, QWidget* parent = nullptr);

    void play(const QByteArray& path) override;
    void closePlayer() override;

    QLabel* closeLabel(int index) const { return m_closeLabels[std::size_t(index)]; }
    // The name of the file given to play; empty while closed.
    QLabel* nameLabel() const;
    // "Cannot play: " and the reason; hidden while there is nothing to report.
    QLabel* statusLine() const;
    PlayerControls* controls() const { return m_controls; }
    QVideoWidget* videoWidget() const { return m_video; }
    // Null until the first play.
    QMediaPlayer* mediaPlayer() const { return m_player; }

signals:
    // The user clicked the panel or one of its labels; the panel has already closed.
    void closeRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makePlayer();
    void showCannotPlay(const QString& reason);
    void closeByClick();

    std::array<QLabel*, 2> m_closeLabels{};
    ElidedLabel* m_name;
    QVideoWidget* m_video;
    ElidedLabel* m_status;
    PlayerControls* m_controls;
    // Made on the first play: creating a player loads the media back end, which costs time and
    // needs its plug-ins installed.
    QMediaPlayer* m_player = nullptr;
    // The open file being played, for a name the player cannot take as a URL.
    QFile* m_file = nullptr;
};

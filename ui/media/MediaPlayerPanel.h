#pragma once

#include "MediaBackend.h"
#include "MediaPlayer.h"

#include <QFrame>
#include <QString>

#include <array>

class ElidedLabel;
class MediaSession;
class MediaView;
class PlayerControls;
class QLabel;
struct PlaybackFailure;

// The window's media player panel: between two "Click to Close" labels, the name of the file,
// its picture (the video, the cover or a plain sound picture), for sound its title, artist,
// album and length, a status line when it cannot be played, and the player's controls. Hidden
// until a file is given to it; a click on either label or on the panel's edge closes the player
// and hides the panel, a click on the picture plays or pauses. The panel paints its whole area,
// so nothing of what lies beneath shows through. Its size and place are the window's to set:
// the contents share whatever area it is given and never make it grow.
//
// The file plays in a MediaSession of its own, so that the window never waits on the media
// library: closing, or playing the next file, lets go of the last one at once.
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

    explicit MediaPlayerPanel(const Names& names, QWidget* parent = nullptr,
                              MediaBackendFactory backend = defaultBackend());

    // The media library the program plays with.
    static MediaBackendFactory defaultBackend();

    void play(const QByteArray& path) override;
    void closePlayer() override;

    QLabel* closeLabel(int index) const { return m_closeLabels[std::size_t(index)]; }
    // The name of the file given to play; empty while closed.
    QLabel* nameLabel() const;
    // For sound: the file's own title, artist and album, and the length; hidden when unknown.
    QLabel* titleLabel() const;
    QLabel* artistLabel() const;
    QLabel* albumLabel() const;
    QLabel* durationLabel() const;
    // "Cannot play: " and the reason; hidden while there is nothing to report.
    QLabel* statusLine() const { return m_status; }
    MediaView* view() const { return m_view; }
    PlayerControls* controls() const { return m_controls; }
    // The file being played and its session; empty and null while closed.
    const QByteArray& path() const { return m_path; }
    MediaSession* session() const { return m_session; }

signals:
    // The user clicked one of the labels or the panel's edge; the panel has already closed.
    void closeRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endSession();
    void showSoundDetails();
    void showCannotPlay(const PlaybackFailure& failure);
    void closeByClick();

    MediaBackendFactory m_backend;
    std::array<QLabel*, 2> m_closeLabels{};
    ElidedLabel* m_name;
    MediaView* m_view;
    ElidedLabel* m_title;
    ElidedLabel* m_artist;
    ElidedLabel* m_album;
    ElidedLabel* m_duration;
    QLabel* m_status;
    PlayerControls* m_controls;
    QByteArray m_path;
    MediaSession* m_session = nullptr;
};

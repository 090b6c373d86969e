#pragma once

#include "MediaBackend.h"

#include <QImage>
#include <QWidget>

// The player's picture: the video, the sound's cover, or for sound alone a plain sound picture
// from the icon theme; nothing while it is not known what the file has. A click on it plays or
// pauses, as in a player. It tells the size it is shown at, in pixels of the screen, so that the
// pictures are made to fit it.
class MediaView final : public QWidget {
    Q_OBJECT
public:
    explicit MediaView(QWidget* parent = nullptr);

    void setPicture(MediaPicture picture);
    void setFrame(const QImage& frame);
    // Back to showing nothing.
    void clear();

    MediaPicture picture() const { return m_picture; }
    const QImage& frame() const { return m_frame; }
    QSize sizeInPixels() const;

signals:
    void clicked();
    void sizeInPixelsChanged(QSize pixels);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MediaPicture m_picture = MediaPicture::Unknown;
    QImage m_frame;
};

/*
 * Keeps the latest frame and the kind of picture, and paints from these two and the widget's size;
 * the setters only schedule a repaint. Each resize sends out the new size in screen pixels, so
 * that frames can be made to fit, and a left click released inside goes out as a signal.
 */
#include "MediaView.h"

#include "Picture.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

MediaView::MediaView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mediaPicture"));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    clear();
}

void MediaView::setPicture(MediaPicture picture)
{
    m_picture = picture;
    switch (picture) {
    case MediaPicture::Unknown:
        setAccessibleName(QString());
        break;
    case MediaPicture::None:
        setAccessibleName(QStringLiteral("Sound"));
        break;
    case MediaPicture::Cover:
        setAccessibleName(QStringLiteral("Cover picture"));
        break;
    case MediaPicture::Video:
        setAccessibleName(QStringLiteral("Video"));
        break;
    }
    update();
}

void MediaView::setFrame(const QImage& frame)
{
    m_frame = frame;
    update();
}

void MediaView::clear()
{
    // The old frame has to go as well, or it would be painted as soon as the next file is known to
    // have a cover or video.
    m_frame = QImage();
    setPicture(MediaPicture::Unknown);
}

QSize MediaView::sizeInPixels() const
{
    // A widget of 400 by 300 on a screen with a ratio of 2 gives 800 by 600.
    return size() * devicePixelRatio();
}

void MediaView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect area = rect();
    if (m_picture == MediaPicture::Video)
        painter.fillRect(area, Qt::black);
    if (m_picture == MediaPicture::None) {
        // A square as large as fits, in the middle.
        const int side = std::min(area.width(), area.height());
        QRect square(0, 0, side, side);
        square.moveCenter(area.center());
        artworkIcon(Artwork::Media).paint(&painter, square);
        return;
    }
    // Until its first frame comes, a video shows as plain black and a cover as nothing.
    if (m_frame.isNull() || m_picture == MediaPicture::Unknown)
        return;
    // The frame is drawn for this size; until one for a new size comes, the last is scaled.
    QRect place(QPoint(), m_frame.size().scaled(area.size(), Qt::KeepAspectRatio));
    // A frame of 1920 by 1080 in an area of 400 by 300 is drawn 400 by 225, and centring splits
    // the 75 spare rows above and below it.
    place.moveCenter(area.center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(place, m_frame);
}

void MediaView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Taken here: the panel around it closes on a click on its edge only.
    event->accept();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void MediaView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit sizeInPixelsChanged(sizeInPixels());
}

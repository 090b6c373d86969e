#include "MediaPlayerPanel.h"

#include <QAudioOutput>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <fcntl.h>

MediaPlayerPanel::MediaPlayerPanel(const Names& names, QWidget* parent) : QFrame(parent)
{
    setObjectName(names.frame);
    setToolTip(names.toolTip);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_video = new QVideoWidget(this);
    for (std::size_t i = 0; i < m_closeLabels.size(); ++i) {
        QLabel* label = new QLabel(names.labelText, this);
        label->setObjectName(names.label + QStringLiteral("(%1)").arg(i));
        label->setToolTip(names.toolTip);
        label->setAlignment(Qt::AlignCenter);
        label->installEventFilter(this);
        m_closeLabels[i] = label;
    }
    layout->addWidget(m_closeLabels[0]);
    layout->addWidget(m_video, 1);
    layout->addWidget(m_closeLabels[1]);

    hide();
}

void MediaPlayerPanel::play(const QByteArray& path)
{
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_player->setAudioOutput(new QAudioOutput(m_player));
        m_player->setVideoOutput(m_video);
    }
    QFile* previous = m_file;
    m_file = nullptr;
    // The path's own bytes, percent-encoded.
    const QUrl url = QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
    // The player turns a file URL back into text on its way to the back end, which loses a name
    // that is not UTF-8; such a file is opened here by its bytes and played from the open file.
    const int fd = path.isValidUtf8() ? -1 : ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        m_file = new QFile(this);
        m_file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
        m_player->setSourceDevice(m_file, url);
    } else {
        m_player->setSource(url);
    }
    delete previous;
    show();
    m_player->play();
}

void MediaPlayerPanel::closePlayer()
{
    if (m_player) {
        m_player->stop();
        // An empty source makes the player let go of the file.
        m_player->setSource(QUrl());
    }
    delete m_file;
    m_file = nullptr;
    hide();
}

void MediaPlayerPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Clicks on the video area reach the frame too; only the frame's own area closes it.
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton && rect().contains(point) && !childAt(point))
        closeByClick();
    QFrame::mouseReleaseEvent(event);
}

bool MediaPlayerPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* label = qobject_cast<QLabel*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (label && mouse->button() == Qt::LeftButton &&
            label->rect().contains(mouse->position().toPoint())) {
            closeByClick();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void MediaPlayerPanel::closeByClick()
{
    closePlayer();
    emit closeRequested();
}

#include "MediaPlayerPanel.h"

#include "DisplayText.h"
#include "ElidedLabel.h"
#include "PathText.h"
#include "PlayerControls.h"

#include <QAudioOutput>
#include <QFile>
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
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    // The panel lies over the file-path list: without a background of its own the list's text
    // would show through between and behind its labels.
    setAutoFillBackground(true);

    for (std::size_t i = 0; i < m_closeLabels.size(); ++i) {
        QLabel* label = new QLabel(names.labelText, this);
        label->setObjectName(names.label + QStringLiteral("(%1)").arg(i));
        label->setToolTip(names.toolTip);
        label->setAlignment(Qt::AlignCenter);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        m_closeLabels[i] = label;
    }
    m_name = new ElidedLabel(Qt::ElideMiddle, this);
    m_name->setObjectName(QStringLiteral("mediaName"));
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_video = new QVideoWidget(this);
    m_video->setAccessibleName(QStringLiteral("Video"));
    m_video->hide(); // until the media shows that it has pictures
    m_status = new ElidedLabel(Qt::ElideRight, this);
    m_status->setObjectName(QStringLiteral("mediaStatus"));
    m_status->hide();
    m_controls = new PlayerControls(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addWidget(m_closeLabels[0]);
    layout->addWidget(m_name);
    layout->addWidget(m_video, 1);
    // Sound alone leaves the picture's place empty, above the controls.
    layout->addStretch();
    layout->addWidget(m_status);
    layout->addWidget(m_controls);
    layout->addWidget(m_closeLabels[1]);

    hide();
}

QLabel* MediaPlayerPanel::nameLabel() const
{
    return m_name;
}

QLabel* MediaPlayerPanel::statusLine() const
{
    return m_status;
}

void MediaPlayerPanel::makePlayer()
{
    m_player = new QMediaPlayer(this);
    m_player->setAudioOutput(new QAudioOutput(m_player));
    m_player->setVideoOutput(m_video);
    connect(m_player, &QMediaPlayer::hasVideoChanged, m_video, &QWidget::setVisible);
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& reason) {
                if (error != QMediaPlayer::NoError)
                    showCannotPlay(reason);
            });
    m_controls->attach(m_player);
}

void MediaPlayerPanel::showCannotPlay(const QString& reason)
{
    const QString text = QStringLiteral("Cannot play: ") +
                         (reason.isEmpty() ? QStringLiteral("the player gave no reason") : reason);
    m_status->setText(text);
    m_status->setToolTip(text); // the line may be cut to the panel's width
    m_status->show();
}

void MediaPlayerPanel::play(const QByteArray& path)
{
    if (!m_player)
        makePlayer();
    QFile* previous = m_file;
    m_file = nullptr;
    m_status->hide();
    m_status->clear();
    m_name->setText(displayText(pathOfFile(path)));
    m_name->setToolTip(displayText(path));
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
    m_name->clear();
    m_name->setToolTip(QString());
    m_status->hide();
    m_status->clear();
    m_video->hide();
    hide();
}

void MediaPlayerPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Clicks on the name, the picture or the status line reach the frame too; only the frame's
    // own area closes it.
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

/*
 * Plays one file at a time: play() and closePlayer() both first end the running session, so that
 * nothing of the last file stays on show. A new session's signals feed the picture, the sound
 * details, the status line and the controls, while clicks on the picture and changes of its size
 * go back to the session as commands. m_session is null while nothing is open, so the handlers
 * that use it test it first.
 */
#include "MediaPlayerPanel.h"

#include "CannotPlay.h"
#include "DisplayText.h"
#include "ElidedLabel.h"
#include "FolderPaths.h"
#include "MediaSession.h"
#include "MediaView.h"
#include "MpvBackend.h"
#include "PlayerControls.h"

#include <QMouseEvent>
#include <QVBoxLayout>

MediaPlayerPanel::MediaPlayerPanel(const Names& names, QWidget* parent, MediaBackendFactory backend)
    : QFrame(parent), m_backend(std::move(backend))
{
    setObjectName(names.frame);
    setToolTip(names.toolTip);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    // The panel lies over the file-path list: without a background of its own the list's text
    // would show through between and behind its labels.
    setAutoFillBackground(true);

    // A QLabel has no signal for a plain click, so the panel filters the events of both labels and
    // eventFilter() picks out the clicks.
    for (std::size_t i = 0; i < m_closeLabels.size(); ++i) {
        QLabel* label = new QLabel(names.labelText, this);
        label->setObjectName(names.label + QStringLiteral("(%1)").arg(i));
        label->setToolTip(names.toolTip);
        label->setAlignment(Qt::AlignCenter);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        m_closeLabels[i] = label;
    }
    const auto line = [this](const char* name, Qt::TextElideMode mode) {
        auto* label = new ElidedLabel(mode, this);
        label->setObjectName(QLatin1StringView(name));
        return label;
    };
    m_name = line("mediaName", Qt::ElideMiddle);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_view = new MediaView(this);
    m_title = line("mediaTitle", Qt::ElideRight);
    m_artist = line("mediaArtist", Qt::ElideRight);
    m_album = line("mediaAlbum", Qt::ElideRight);
    m_duration = line("mediaDuration", Qt::ElideRight);
    for (ElidedLabel* detail : {m_title, m_artist, m_album, m_duration}) {
        detail->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        detail->hide();
    }
    // A reason may take a few lines; it is never cut.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("mediaStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    // The width is ignored so that a long reason does not widen the panel; height for width lets
    // the layout give the wrapped text the lines it needs.
    QSizePolicy wrapping(QSizePolicy::Ignored, QSizePolicy::Preferred);
    wrapping.setHeightForWidth(true);
    m_status->setSizePolicy(wrapping);
    m_status->hide();
    m_controls = new PlayerControls(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addWidget(m_closeLabels[0]);
    layout->addWidget(m_name);
    layout->addWidget(m_view, 1);
    for (ElidedLabel* detail : {m_title, m_artist, m_album, m_duration})
        layout->addWidget(detail);
    layout->addWidget(m_status);
    layout->addWidget(m_controls);
    layout->addWidget(m_closeLabels[1]);

    connect(m_view, &MediaView::clicked, this, [this] {
        if (m_session && !m_session->failure())
            m_session->setPaused(!m_session->isPaused());
    });
    connect(m_view, &MediaView::sizeInPixelsChanged, this, [this](QSize pixels) {
        if (m_session)
            m_session->setPictureSize(pixels);
    });

    hide();
}

MediaBackendFactory MediaPlayerPanel::defaultBackend()
{
    return makeMpvBackend;
}

QLabel* MediaPlayerPanel::nameLabel() const
{
    return m_name;
}

QLabel* MediaPlayerPanel::titleLabel() const
{
    return m_title;
}

QLabel* MediaPlayerPanel::artistLabel() const
{
    return m_artist;
}

QLabel* MediaPlayerPanel::albumLabel() const
{
    return m_album;
}

QLabel* MediaPlayerPanel::durationLabel() const
{
    return m_duration;
}

void MediaPlayerPanel::play(const QByteArray& path)
{
    endSession();
    m_path = path;
    m_name->setText(displayText(pathOfFile(path)));
    m_name->setToolTip(displayText(path));
    // The session starts at the volume the slider shows now. Its reports arrive by a queued call
    // on this thread, so none can come before the connections below are made.
    m_session = new MediaSession(path, m_backend, m_controls->volumeFactor(), this);
    connect(m_session, &MediaSession::pictureChanged, this, [this](MediaPicture picture) {
        m_view->setPicture(picture);
        showSoundDetails();
    });
    connect(m_session, &MediaSession::frameChanged, m_view, &MediaView::setFrame);
    connect(m_session, &MediaSession::tagsChanged, this, &MediaPlayerPanel::showSoundDetails);
    connect(m_session, &MediaSession::durationChanged, this, &MediaPlayerPanel::showSoundDetails);
    connect(m_session, &MediaSession::failed, this, &MediaPlayerPanel::showCannotPlay);
    // The view tells its size only when it is resized, and a size told without a session is
    // dropped, so a new session has to be given the present one.
    m_session->setPictureSize(m_view->sizeInPixels());
    m_controls->follow(m_session);
    show();
}

void MediaPlayerPanel::closePlayer()
{
    endSession();
    m_path.clear();
    m_name->clear();
    m_name->setToolTip(QString());
    hide();
}

void MediaPlayerPanel::endSession()
{
    // The session's thread stops the playing and lets go of the file on its own.
    delete m_session;
    m_session = nullptr;
    m_controls->follow(nullptr);
    m_view->clear();
    // With m_session null this empties and hides the four detail rows, so it must come after the
    // pointer is cleared.
    showSoundDetails();
    m_status->hide();
    m_status->clear();
}

void MediaPlayerPanel::showSoundDetails()
{
    // Unknown does not count as sound, so tags or a length told before the kind of picture stay
    // hidden until pictureChanged leads here again. For video they stay hidden throughout.
    const bool sound = m_session && (m_session->picture() == MediaPicture::None ||
                                     m_session->picture() == MediaPicture::Cover);
    const MediaTags tags = sound ? m_session->tags() : MediaTags();
    const qint64 length = sound ? m_session->duration() : 0;
    // An empty text hides its row. A length of 3725000 ms becomes "Length: 1:02:05"; 0, the value
    // before a length is known, gives no row.
    const std::pair<ElidedLabel*, QString> details[] = {
        {m_title, tags.title},
        {m_artist, tags.artist},
        {m_album, tags.album},
        {m_duration,
         length > 0 ? QStringLiteral("Length: ") + playingTimeText(length) : QString()}};
    for (const auto& [label, text] : details) {
        label->setText(text);
        label->setToolTip(text); // it may be cut to the panel's width
        label->setVisible(!text.isEmpty());
    }
}

void MediaPlayerPanel::showCannotPlay(const PlaybackFailure& failure)
{
    // The label's text() is the whole name even where it is painted cut. A failure told again with
    // more detail replaces the earlier text.
    m_status->setText(cannotPlayText(m_name->text(), failure));
    m_status->show();
}

void MediaPlayerPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the panel's edge, its frame and the margin around what it shows, closes it; a click
    // between its rows does nothing. (The layout's own rectangle is empty while it waits to lay
    // out again after a row was shown or hidden.)
    const QPoint point = event->position().toPoint();
    // With a frame 1 pixel wide, a panel of 200 by 100 has its inside from x 5 to 194 and y 3 to
    // 96: a click at (4, 50) closes it, one at (5, 50) does not. A button released beyond the
    // panel does not close it either.
    const QRect inside = contentsRect().marginsRemoved(layout()->contentsMargins());
    if (event->button() == Qt::LeftButton && rect().contains(point) && !inside.contains(point))
        closeByClick();
    QFrame::mouseReleaseEvent(event);
}

bool MediaPlayerPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* label = qobject_cast<QLabel*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The position is in the label's own coordinates, so a button released after being dragged
        // off the label does not close the player.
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
    // Closed first, so that a receiver of the signal finds the path empty and the session null. A
    // direct call of closePlayer() does not emit it.
    closePlayer();
    emit closeRequested();
}

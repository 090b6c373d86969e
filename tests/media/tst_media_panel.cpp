// The panel as the user sees it: its names, rows, clicks, controls and texts.

#include "MediaTests.h"

#include "CannotPlay.h"
#include "ElidedLabel.h"
#include "MediaFiles.h"
#include "MediaPlayerPanel.h"
#include "MediaSession.h"
#include "MediaView.h"
#include "PlayerControls.h"
#include "StandInBackends.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Lets these types be the columns of a data table, which addColumn() and QFETCH handle as QVariant
// values.
Q_DECLARE_METATYPE(MediaPlayerPanel::Names)
Q_DECLARE_METATYPE(PlaybackFailure)

namespace {

// Shared by makePanel() and the "grid edition" row, so the panel most tests use carries the same
// names as that row.
const MediaPlayerPanel::Names gridNames = {QStringLiteral("Frame7"), QStringLiteral("Label13"),
                                           QStringLiteral("Click to Close"),
                                           QStringLiteral("Close")};

// The point of `slider`'s groove at `fraction` of its length.
QPoint grooveAt(QSlider* slider, double fraction)
{
    // The slider's own way to fill this option is protected, so the fields that place the groove
    // are copied by hand. The rectangle comes back in the slider's coordinates, ready for a mouse
    // event: a groove starting at 5 and 200 wide gives x = 155 for 0.75.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderGroove, slider);
    return {groove.left() + int(std::lround(fraction * groove.width())), groove.center().y()};
}

} // namespace

// Drives a real MediaPlayerPanel through its widgets and compares what they show with what the
// session reports. The sound files are made once, in initTestCase(), and shared; the window and
// panel are made anew for every test and every data row, so no playing state passes from one to
// the next. Since playing goes on in the background, the tests poll with QTRY macros for what
// arrives later and compare at once what play(), closePlayer() or a click must have done before
// returning.
class TestMediaPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void namesAndTexts_data();
    void namesAndTexts();
    void playShowsThePanelAndPlays();
    void closingWhileNothingPlaysOnlyHides();
    void clickClosesThePanel_data();
    void clickClosesThePanel();
    void clickInsideKeepsPlaying_data();
    void clickInsideKeepsPlaying();
    void clickOnThePicturePlaysAndPauses();
    void soundShowsWhatTheFileCarries_data();
    void soundShowsWhatTheFileCarries();
    void cannotPlayTexts_data();
    void cannotPlayTexts();
    void showsTheFilesName_data();
    void showsTheFilesName();
    void playPauseToggles();
    void sliderAndTimesFollowAndSeek();
    void sliderJumpsWhereItIsClicked();
    void draggingTheKnobSeeks();
    void playingTimeTexts_data();
    void playingTimeTexts();
    void loudnessFactors_data();
    void loudnessFactors();
    void volumeReachesTheBackEndAndStays();
    void keepsTheAreaItIsGiven_data();
    void keepsTheAreaItIsGiven();
    void nothingBeneathShowsThrough();

private:
    // Replaces the current window and panel; a test calls it itself when it needs another back end
    // than the one init() gives.
    void makePanel(MediaBackendFactory backend);

    // Holds every file made here and removes them when the test object goes.
    QTemporaryDir m_dir;
    // The paths are kept as encoded bytes, the form play() is given, and decoded only for the
    // helpers that take a QString.
    QByteArray m_wav;      // 5 s
    QByteArray m_otherWav; // 5 s
    QByteArray m_tagged;   // 2 s, with a title, an artist and an album
    QByteArray m_longWav;  // 20 s
    QByteArray m_coveredMp3;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child, so it is valid only as long as that window.
    MediaPlayerPanel* m_panel = nullptr;
};

void TestMediaPanel::initTestCase()
{
    // QApplication, made before this in main(), takes the locale from the environment on Unix, and
    // libmpv needs "C" for numbers. The call must therefore come after the application object and
    // before the first back end. If a check in this function fails, Qt Test runs none of the
    // tests.
    std::setlocale(LC_NUMERIC, "C"); // as the program does, for the media library
    QVERIFY(m_dir.isValid());
    // A blank and a non-ASCII letter, so the path must reach the player by its own bytes.
    m_wav = QFile::encodeName(m_dir.filePath(QString::fromUtf8("my tone ü.wav")));
    m_otherWav = QFile::encodeName(m_dir.filePath(QStringLiteral("other.WAV")));
    m_tagged = QFile::encodeName(m_dir.filePath(QStringLiteral("tagged.wav")));
    m_longWav = QFile::encodeName(m_dir.filePath(QStringLiteral("long.wav")));
    m_coveredMp3 = QFile::encodeName(m_dir.filePath(QStringLiteral("covered.mp3")));
    QVERIFY(writeWav(QFile::decodeName(m_wav), 5));
    QVERIFY(writeWav(QFile::decodeName(m_otherWav), 5));
    QVERIFY(writeWav(QFile::decodeName(m_tagged), 2,
                     {QStringLiteral("A Tone"), QStringLiteral("The Testers"),
                      QString::fromUtf8("Sine Waves \xe2\x84\x96 1")}));
    QVERIFY(writeWav(QFile::decodeName(m_longWav), 20));
    // One red frame of 64 by 64 pixels. It must exist before the next call, which reads it as its
    // second input.
    QVERIFY(makeWithFfmpeg(m_dir.filePath(QStringLiteral("cover.png")),
                           {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("color=c=red:size=64x64"), QStringLiteral("-frames:v"),
                            QStringLiteral("1")}));
    // Three seconds of tone and the picture go into one file: the two -map options keep both
    // inputs, and "copy" stores the PNG as it is. The comment on the video stream is how ffmpeg
    // marks an attached picture as the front cover.
    QVERIFY(makeWithFfmpeg(QFile::decodeName(m_coveredMp3),
                           {QStringLiteral("-f"),
                            QStringLiteral("lavfi"),
                            QStringLiteral("-i"),
                            QStringLiteral("sine=frequency=440:duration=3"),
                            QStringLiteral("-i"),
                            m_dir.filePath(QStringLiteral("cover.png")),
                            QStringLiteral("-map"),
                            QStringLiteral("0"),
                            QStringLiteral("-map"),
                            QStringLiteral("1"),
                            QStringLiteral("-c:a"),
                            QStringLiteral("libmp3lame"),
                            QStringLiteral("-c:v"),
                            QStringLiteral("copy"),
                            QStringLiteral("-id3v2_version"),
                            QStringLiteral("3"),
                            QStringLiteral("-metadata"),
                            QStringLiteral("title=Covered"),
                            QStringLiteral("-metadata:s:v"),
                            QStringLiteral("comment=Cover (front)")}));
}

void TestMediaPanel::makePanel(MediaBackendFactory backend)
{
    // The new window is complete before the assignment deletes the old one, and with it the old
    // panel; m_panel is set again two lines below.
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 340);
    m_panel = new MediaPlayerPanel(gridNames, m_window.get(), std::move(backend));
    // Leaves bare window on all sides, from x = 328 on at the right, which
    // nothingBeneathShowsThrough() uses as its counter-check.
    m_panel->setGeometry(10, 10, 318, 300);
    m_window->show();
    // A failing check here leaves only this helper, not the test that called it; the failure is
    // recorded all the same.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Qt Test calls this before each test function, and again before each row of a data table.
void TestMediaPanel::init()
{
    makePanel(MediaPlayerPanel::defaultBackend());
}

void TestMediaPanel::cleanup()
{
    // Deletes the panel too, which closes a file still playing at the end of a test. The pointer
    // is cleared afterwards because it does not own what it points to.
    m_window.reset();
    m_panel = nullptr;
}

void TestMediaPanel::namesAndTexts_data()
{
    QTest::addColumn<MediaPlayerPanel::Names>("names");
    // The last name is empty in this row, so a panel given an unset string is covered as well.
    QTest::newRow("list edition") << MediaPlayerPanel::Names{
        QStringLiteral("Frame6"), QStringLiteral("Label12"), QStringLiteral("Click to Close"),
        QString()};
    QTest::newRow("grid edition") << gridNames;
}

void TestMediaPanel::namesAndTexts()
{
    QFETCH(MediaPlayerPanel::Names, names);
    // The window is declared before the panel so that the panel is destroyed first and leaves its
    // parent. The other way round, the window would delete a child that lives on the stack.
    QWidget window;
    MediaPlayerPanel panel(names, &window);
    // Showing a window shows its children unless they were hidden explicitly, so the visibility
    // check below proves that the panel hides itself.
    window.show();

    QCOMPARE(panel.objectName(), names.frame);
    QCOMPARE(panel.toolTip(), names.toolTip);
    for (int i = 0; i < 2; ++i) {
        // The index is part of the object name: the grid edition's labels are "Label13(0)" and
        // "Label13(1)".
        QCOMPARE(panel.closeLabel(i)->objectName(), names.label + QStringLiteral("(%1)").arg(i));
        QCOMPARE(panel.closeLabel(i)->text(), QStringLiteral("Click to Close"));
        QCOMPARE(panel.closeLabel(i)->toolTip(), names.toolTip);
    }
    QVERIFY(panel.closeLabel(0) != panel.closeLabel(1));
    // Hidden until a file is given to it; nothing plays until then.
    QVERIFY(!panel.isVisible());
    QVERIFY(!panel.session());
}

void TestMediaPanel::playShowsThePanelAndPlays()
{
    // The panel, path and session are checked without waiting, so play() has to set them before it
    // returns. Only the position needs the event loop to run.
    m_panel->play(m_wav);
    QVERIFY(m_panel->isVisible());
    QCOMPARE(m_panel->path(), m_wav);
    MediaSession* session = m_panel->session();
    QVERIFY(session);
    QVERIFY(!session->isPaused());
    // It really plays: the position moves on.
    QTRY_VERIFY_WITH_TIMEOUT(session->position() > 0, 10000);
    QVERIFY(!session->failure());
    QVERIFY(m_panel->statusLine()->isHidden());
}

void TestMediaPanel::closingWhileNothingPlaysOnlyHides()
{
    QSignalSpy requested(m_panel, &MediaPlayerPanel::closeRequested);
    // Shown directly instead of through play(), so the panel is visible while it has no session.
    // Closing it then must not announce a close, which the spy counts.
    m_panel->show();
    m_panel->closePlayer();
    QVERIFY(!m_panel->isVisible());
    QVERIFY(!m_panel->session());
    QCOMPARE(requested.count(), 0);
}

void TestMediaPanel::clickClosesThePanel_data()
{
    QTest::addColumn<int>("target"); // 0 and 1: the labels; -1: the panel's edge
    QTest::newRow("Click to Close (0)") << 0;
    QTest::newRow("Click to Close (1)") << 1;
    QTest::newRow("the panel's edge") << -1;
}

// Each target must have the same effect: one closeRequested signal, a hidden panel, and no session
// or path left.
void TestMediaPanel::clickClosesThePanel()
{
    QFETCH(int, target);
    QSignalSpy requested(m_panel, &MediaPlayerPanel::closeRequested);
    m_panel->play(m_wav);
    // Waits for real playing first, so the click closes a file in use and not one still being
    // opened.
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->session()->position() > 0, 10000);
    // A QPointer turns null when its object is deleted, which shows that the session is really
    // gone and not merely dropped by the panel.
    const QPointer<MediaSession> session = m_panel->session();

    if (target >= 0) {
        QLabel* label = m_panel->closeLabel(target);
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    } else {
        // Makes sure that no child lies at this point, since otherwise the click would test that
        // child and not the edge.
        QCOMPARE(m_panel->childAt(1, 1), nullptr);
        QTest::mouseClick(m_panel, Qt::LeftButton, {}, QPoint(1, 1));
    }
    QVERIFY(!m_panel->isVisible());
    QCOMPARE(requested.count(), 1);
    QVERIFY(!session); // the file is let go of
    QVERIFY(!m_panel->session());
    QVERIFY(m_panel->path().isEmpty());
}

void TestMediaPanel::clickInsideKeepsPlaying_data()
{
    QTest::addColumn<QString>("target"); // object name of the child clicked; empty: a gap
    QTest::newRow("the file's name") << QStringLiteral("mediaName");
    QTest::newRow("the elapsed time") << QStringLiteral("mediaElapsed");
    QTest::newRow("the volume") << QStringLiteral("mediaVolume");
    QTest::newRow("the length") << QStringLiteral("mediaDuration");
    QTest::newRow("the gap between two rows") << QString();
}

// Only the panel's edge and the two labels close it; the picture has its own use (below).
void TestMediaPanel::clickInsideKeepsPlaying()
{
    QFETCH(QString, target);
    QSignalSpy requested(m_panel, &MediaPlayerPanel::closeRequested);
    m_panel->play(m_wav);
    // The length row appears only once the duration is known. Waiting for it makes that label
    // clickable and lets the rows take their final places before a gap between them is computed.
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->durationLabel()->isVisible(), 10000);
    if (target.isEmpty()) {
        // The row spacing just above the file's name.
        const QPoint gap(m_panel->width() / 2, m_panel->nameLabel()->geometry().top() - 1);
        // These two checks pin the point down: no child covers it, yet it lies inside the contents
        // rectangle and so does not count as the edge.
        QCOMPARE(m_panel->childAt(gap), nullptr);
        QVERIFY(m_panel->contentsRect().contains(gap));
        QTest::mouseClick(m_panel, Qt::LeftButton, {}, gap);
    } else {
        auto* child = m_panel->findChild<QWidget*>(target);
        QVERIFY(child && child->isVisible());
        // Two pixels from the left, at half the height, lies within the start of a label's text or
        // a slider's length.
        QTest::mouseClick(child, Qt::LeftButton, {}, QPoint(2, child->height() / 2));
    }
    QVERIFY(m_panel->isVisible());
    QCOMPARE(requested.count(), 0);
    QVERIFY(m_panel->session());
    QVERIFY(!m_panel->session()->isPaused());
}

void TestMediaPanel::clickOnThePicturePlaysAndPauses()
{
    m_panel->play(m_wav);
    MediaSession* session = m_panel->session();
    MediaView* view = m_panel->view();
    QTRY_VERIFY_WITH_TIMEOUT(session->position() > 0, 10000);
    // A view squeezed to almost nothing would make the clicks below meaningless, so some height is
    // required first.
    QVERIFY(view->isVisible() && view->height() > 20);

    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    // The pause is polled, but the button's text is compared right after it: once the session says
    // it is paused, the button must already offer "Play".
    QTRY_VERIFY(session->isPaused());
    QCOMPARE(m_panel->controls()->playPause()->text(), QStringLiteral("Play"));
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    QTRY_VERIFY(!session->isPaused());
    QCOMPARE(m_panel->controls()->playPause()->text(), QStringLiteral("Pause"));
    QVERIFY(m_panel->isVisible());
}

void TestMediaPanel::soundShowsWhatTheFileCarries_data()
{
    // A name inside m_dir, not a path, because the table only refers to files that initTestCase()
    // has made.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("picture");         // MediaPicture
    QTest::addColumn<QStringList>("details"); // title, artist, album, length; empty: hidden
    // Without tags the length is the only line with text; the three empty entries demand hidden
    // labels.
    QTest::newRow("WAV without tags") << QStringLiteral("my tone ü.wav") << int(MediaPicture::None)
                                      << QStringList{{}, {}, {}, QStringLiteral("Length: 0:05")};
    QTest::newRow("WAV with tags")
        << QStringLiteral("tagged.wav") << int(MediaPicture::None)
        << QStringList{QStringLiteral("A Tone"), QStringLiteral("The Testers"),
                       QString::fromUtf8("Sine Waves \xe2\x84\x96 1"),
                       QStringLiteral("Length: 0:02")};
    QTest::newRow("MP3 with a cover")
        << QStringLiteral("covered.mp3") << int(MediaPicture::Cover)
        << QStringList{QStringLiteral("Covered"), {}, {}, QStringLiteral("Length: 0:03")};
}

// For sound the panel shows the file's own title, artist and album where it has them, its
// cover or a plain sound picture, and the length.
void TestMediaPanel::soundShowsWhatTheFileCarries()
{
    QFETCH(QString, file);
    QFETCH(int, picture);
    QFETCH(QStringList, details);
    m_panel->play(QFile::encodeName(m_dir.filePath(file)));
    MediaView* view = m_panel->view();
    // The picture, the length and the tags may arrive at different moments, so each is waited for.
    // The title is polled as the last of them, and the loop then expects artist and album to be
    // there with it.
    QTRY_COMPARE_WITH_TIMEOUT(int(view->picture()), picture, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->durationLabel()->isVisible(), 10000);
    const QList<QLabel*> labels = {m_panel->titleLabel(), m_panel->artistLabel(),
                                   m_panel->albumLabel(), m_panel->durationLabel()};
    QTRY_COMPARE(labels[0]->text(), details[0]);
    for (int i = 0; i < labels.size(); ++i) {
        QCOMPARE(labels[i]->text(), details[i]);
        // An empty line must be hidden and not just blank, so that it takes no room in the layout.
        QCOMPARE(labels[i]->isVisible(), !details[i].isEmpty());
    }

    if (picture == int(MediaPicture::Cover)) {
        // The cover, a red square, drawn in the middle.
        QTRY_VERIFY_WITH_TIMEOUT(!view->frame().isNull(), 10000);
        const QImage cover = view->grab().toImage();
        const QColor red = cover.pixelColor(cover.rect().center());
        // The limits leave room for small colour changes from decoding and scaling while still
        // telling red from the window's colour.
        QVERIFY2(red.red() > 200 && red.green() < 60 && red.blue() < 60, qPrintable(red.name()));
    } else {
        // The theme's sound picture, drawn in the otherwise empty area.
        QVERIFY(view->frame().isNull());
        const QImage shown = view->grab().toImage();
        // Same size and format as the grab, as QImage's comparison also looks at these; the
        // difference that remains must be in the pixels.
        QImage blank(shown.size(), shown.format());
        blank.fill(m_panel->palette().color(QPalette::Window));
        QVERIFY(shown != blank);
    }
    QCOMPARE(view->accessibleName(), picture == int(MediaPicture::Cover)
                                         ? QStringLiteral("Cover picture")
                                         : QStringLiteral("Sound"));

    // Closing takes all of it away.
    m_panel->closePlayer();
    // Checked directly after closePlayer(), so the labels must be emptied by the call itself. The
    // picture goes back to Unknown, which is distinct from None, the value for sound without a
    // cover.
    for (QLabel* label : labels)
        QVERIFY(label->text().isEmpty() && label->isHidden());
    QCOMPARE(view->picture(), MediaPicture::Unknown);
}

void TestMediaPanel::cannotPlayTexts_data()
{
    QTest::addColumn<PlaybackFailure>("failure");
    QTest::addColumn<QString>("text");
    // Leaves `cause` at its default and fills only the media part, while notAFile() below does the
    // reverse and sets just the file type bits of the mode.
    const auto media = [](MediaFailure::Reason reason, const char* detail, const char* decoder) {
        PlaybackFailure failure;
        failure.media = {reason, QString::fromUtf8(detail), QString::fromUtf8(decoder)};
        return failure;
    };
    const auto notAFile = [](mode_t mode) {
        PlaybackFailure failure;
        failure.cause = PlaybackFailure::Cause::NotAFile;
        failure.mode = mode;
        return failure;
    };
    PlaybackFailure unreadable;
    unreadable.cause = PlaybackFailure::Cause::Unreadable;
    unreadable.error = EACCES;
    QTest::newRow("named pipe") << notAFile(S_IFIFO)
                                << "Cannot play: song.mp3 is a named pipe (FIFO).";
    QTest::newRow("folder") << notAFile(S_IFDIR) << "Cannot play: song.mp3 is a folder.";
    QTest::newRow("socket") << notAFile(S_IFSOCK) << "Cannot play: song.mp3 is a socket.";
    QTest::newRow("character device")
        << notAFile(S_IFCHR) << "Cannot play: song.mp3 is a character device.";
    QTest::newRow("block device") << notAFile(S_IFBLK)
                                  << "Cannot play: song.mp3 is a block device.";
    // The system's words depend on the platform and language, so the expected text is put together
    // from the same qt_error_string() call.
    QTest::newRow("unreadable") << unreadable
                                << QStringLiteral(
                                       "Cannot play: the file cannot be read. The system says: ") +
                                       qt_error_string(EACCES) + QStringLiteral(".");
    QTest::newRow("not a sound or video")
        << media(MediaFailure::Reason::NotPlayable, "unrecognized file format", "")
        << "Cannot play: this file is not a sound or video that this computer can play. The "
           "player says: unrecognized file format.";
    // This row and the next differ only in the decoder's name. With a name the sentence quotes it
    // in curly quotes; without one it speaks of the file's format.
    QTest::newRow("a missing decoder")
        << media(MediaFailure::Reason::DecoderMissing, "no audio or video data played", "amr_wb")
        << QString::fromUtf8("Cannot play: this file is not a sound or video that this computer "
                             "can play. No decoder for \u201camr_wb\u201d could be started. The "
                             "player says: no audio or video data played.");
    QTest::newRow("a format no decoder knows")
        << media(MediaFailure::Reason::DecoderMissing, "no audio or video data played", "")
        << "Cannot play: this file is not a sound or video that this computer can play. No "
           "decoder for its format could be started. The player says: no audio or video data "
           "played.";
    QTest::newRow("no media library")
        << media(MediaFailure::Reason::NoLibrary, "libmpv did not start", "")
        << "Cannot play: the media player of this computer could not be started. The player "
           "says: libmpv did not start.";
    // An empty detail drops the whole "The player says" sentence and leaves no empty end behind.
    QTest::newRow("no detail") << media(MediaFailure::Reason::NotPlayable, "", "")
                               << "Cannot play: this file is not a sound or video that this "
                                  "computer can play.";
}

void TestMediaPanel::cannotPlayTexts()
{
    QFETCH(PlaybackFailure, failure);
    QFETCH(QString, text);
    // cannotPlayText() gets everything through its arguments, so no file is opened and the panel
    // made by init() plays no part.
    QCOMPARE(cannotPlayText(QStringLiteral("song.mp3"), failure), text);
}

void TestMediaPanel::showsTheFilesName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("blank and umlaut")
        << QByteArray("new tone \xc3\xbc.wav") << QString::fromUtf8("new tone \xc3\xbc.wav");
    // Bytes that are no UTF-8 show through the one display decoding.
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9.wav") << QString::fromUtf8("caf\xe9.wav");
}

void TestMediaPanel::showsTheFilesName()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    // Joined as bytes because a QString cannot carry the lone \xe9 byte: decoding it as UTF-8
    // gives a replacement character, which encodes to other bytes.
    const QByteArray path = QFile::encodeName(m_dir.path()) + '/' + name;
    QVERIFY(writeWav(m_dir.filePath(QStringLiteral("plain.wav")), 1));
    // writeWav() takes a QString, so the file is first written under a plain name and then renamed
    // through the system call, which accepts the raw bytes.
    QCOMPARE(::rename(QFile::encodeName(m_dir.filePath(QStringLiteral("plain.wav"))).constData(),
                      path.constData()),
             0);
    // Runs on every way out, including a failed check, and removes the file by the same bytes,
    // since its decoded form may no longer name it.
    const auto removeFile = qScopeGuard([&] { ::unlink(path.constData()); });

    QLabel* label = m_panel->nameLabel();
    QVERIFY(label->text().isEmpty());
    m_panel->play(path);
    // No waiting here: the name comes from the path alone and must show before the library has
    // opened the file.
    QCOMPARE(label->text(), shown);
    QVERIFY(label->isVisible());
    // A name too long for the panel is cut on the screen, not in what the label holds.
    QCOMPARE(label->toolTip(), QString::fromUtf8(path));

    m_panel->closePlayer();
    // The name has to be empty between the two files, so the second comparison cannot pass on
    // something left over.
    QVERIFY(label->text().isEmpty());
    m_panel->play(m_otherWav);
    QCOMPARE(label->text(), QStringLiteral("other.WAV"));
}

void TestMediaPanel::playPauseToggles()
{
    QToolButton* button = m_panel->controls()->playPause();
    QVERIFY(!button->isEnabled()); // nothing to play yet
    m_panel->play(m_wav);
    MediaSession* session = m_panel->session();
    QTRY_VERIFY_WITH_TIMEOUT(session->position() > 0, 10000);
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Pause"));

    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(session->isPaused());
    QCOMPARE(button->text(), QStringLiteral("Play"));
    // Taken after the pause has been confirmed, so it is the mark from which resumed playing is
    // measured.
    const qint64 pausedAt = session->position();
    QVERIFY(m_panel->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!session->isPaused());
    QCOMPARE(button->text(), QStringLiteral("Pause"));
    // Asking for more than 100 ms beyond the mark demands real progress and not just a slightly
    // later report of the same place.
    QTRY_VERIFY_WITH_TIMEOUT(session->position() > pausedAt + 100, 10000);

    // Closing leaves nothing to play.
    m_panel->closePlayer();
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Play"));
}

void TestMediaPanel::sliderAndTimesFollowAndSeek()
{
    PlayerControls* controls = m_panel->controls();
    QSlider* slider = controls->position();
    QCOMPARE(controls->elapsed()->text(), QStringLiteral("0:00"));
    QCOMPARE(controls->total()->text(), QStringLiteral("0:00"));

    m_panel->play(m_wav);
    MediaSession* session = m_panel->session();
    QTRY_VERIFY_WITH_TIMEOUT(session->duration() > 0, 10000);
    // The file holds 5000 ms of sound; 50 ms either way are allowed for how the library rounds a
    // length. The slider's range is in the same milliseconds, as the next check shows.
    QVERIFY(std::abs(session->duration() - 5000) < 50);
    QCOMPARE(slider->maximum(), int(session->duration()));
    QCOMPARE(controls->total()->text(), QStringLiteral("0:05"));
    QTRY_VERIFY(slider->isEnabled());

    // The knob and the elapsed time follow the playing position.
    QTRY_VERIFY_WITH_TIMEOUT(session->position() >= 1000, 10000);
    QTRY_VERIFY(slider->value() >= 1000);
    // Both sides are evaluated anew at each try, so the comparison can settle although the knob
    // keeps moving while the file plays.
    QTRY_COMPARE(controls->elapsed()->text(), playingTimeText(slider->value()));

    // Moving the knob moves the playing position there.
    slider->setSliderPosition(3500);
    // The position was near 1000 and is now asked to be at least 3500. The upper limit of 4500
    // then shows that it landed near the target and did not run to the end.
    QTRY_VERIFY_WITH_TIMEOUT(session->position() >= 3500, 10000);
    QVERIFY(session->position() < 4500);
    // Whole seconds are cut, not rounded: 3500 ms reads "0:03" and would do so up to 3999.
    QTRY_COMPARE(controls->elapsed()->text(), QStringLiteral("0:03"));

    m_panel->closePlayer();
    // Closing returns the knob and both times to how they were before the first file.
    QCOMPARE(slider->value(), 0);
    QVERIFY(!slider->isEnabled());
    QCOMPARE(controls->elapsed()->text(), QStringLiteral("0:00"));
    QCOMPARE(controls->total()->text(), QStringLiteral("0:00"));
}

// A click on the slider puts the playing position where the click is, not one page further.
void TestMediaPanel::sliderJumpsWhereItIsClicked()
{
    QSlider* slider = m_panel->controls()->position();
    m_panel->play(m_longWav);
    MediaSession* session = m_panel->session();
    QTRY_VERIFY_WITH_TIMEOUT(slider->isEnabled() && session->duration() > 0, 10000);
    QCOMPARE(slider->maximum(), 20000);
    // Playing is still in its first quarter, so reaching 14000 below within the time limit can
    // only come from the click.
    QVERIFY(session->position() < 5000);

    QTest::mouseClick(slider, Qt::LeftButton, {}, grooveAt(slider, 0.75));
    // Three quarters of 20000 is 15000. The 1000 allowed is a twentieth of the range and covers
    // the knob's width and the rounding to pixels.
    QVERIFY2(std::abs(slider->value() - 15000) <= 1000,
             qPrintable(QString::number(slider->value())));
    QTRY_VERIFY_WITH_TIMEOUT(session->position() >= 14000, 10000);
    // Allows for the sound that plays on between the jump and this check.
    QVERIFY(session->position() < 17000);
}

void TestMediaPanel::draggingTheKnobSeeks()
{
    QSlider* slider = m_panel->controls()->position();
    m_panel->play(m_longWav);
    MediaSession* session = m_panel->session();
    QTRY_VERIFY_WITH_TIMEOUT(slider->isEnabled() && session->duration() > 0, 10000);

    QTest::mousePress(slider, Qt::LeftButton, {}, grooveAt(slider, 0.25));
    // The knob starts near the left end, so a press at a quarter of the groove has to bring it
    // there and take hold of it in one go.
    QVERIFY(slider->isSliderDown());
    QTest::mouseMove(slider, grooveAt(slider, 0.4));
    // Half of the groove stands for 10000 ms; the check below asks for 9000, which leaves room for
    // pixel rounding.
    QTest::mouseMove(slider, grooveAt(slider, 0.5));
    // While the knob is held, the playing position follows it.
    QTRY_VERIFY_WITH_TIMEOUT(session->position() >= 9000, 10000);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, grooveAt(slider, 0.5));
    QVERIFY(!slider->isSliderDown());
    // Letting go must not cause a further jump, so the position stays close to the 10000 where the
    // knob was left.
    QVERIFY(session->position() < 12000);
}

void TestMediaPanel::playingTimeTexts_data()
{
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qint64(0) << QStringLiteral("0:00");
    // Parts of a second are dropped: 999 ms is still "0:00", and 3599999 ms below is "59:59", not
    // an hour.
    QTest::newRow("below a second") << qint64(999) << QStringLiteral("0:00");
    QTest::newRow("a minute and a second") << qint64(61000) << QStringLiteral("1:01");
    QTest::newRow("just below an hour") << qint64(3599999) << QStringLiteral("59:59");
    QTest::newRow("an hour") << qint64(3600000) << QStringLiteral("1:00:00");
    // 36061 seconds are 10 hours, 1 minute and 1 second. Minutes get two digits only when hours
    // stand before them; compare "1:01" above.
    QTest::newRow("ten hours and a bit") << qint64(36061000) << QStringLiteral("10:01:01");
    QTest::newRow("unknown (negative)") << qint64(-1) << QStringLiteral("0:00");
}

void TestMediaPanel::playingTimeTexts()
{
    QFETCH(qint64, milliseconds);
    QFETCH(QString, text);
    QCOMPARE(playingTimeText(milliseconds), text);
}

void TestMediaPanel::loudnessFactors_data()
{
    QTest::addColumn<double>("loudness");
    QTest::addColumn<double>("factor");
    QTest::newRow("silence") << 0.0 << 0.0;
    // The values below the top lie on the curve -log10(1 - loudness) / 2: 0.5 gives about 0.1505
    // and 0.9 gives 0.5. At 1.0 that curve has no finite value, so the top is expected to be
    // exactly 1.
    QTest::newRow("half as loud") << 0.5 << std::log(2.0) / std::log(100.0);
    QTest::newRow("nine tenths") << 0.9 << 0.5;
    QTest::newRow("the top") << 1.0 << 1.0;
}

void TestMediaPanel::loudnessFactors()
{
    QFETCH(double, loudness);
    QFETCH(double, factor);
    // The factors are computed in floating point, so they are compared within a small distance
    // instead of for equality.
    QVERIFY2(std::abs(loudnessFactor(loudness) - factor) < 1e-9,
             qPrintable(QString::number(loudnessFactor(loudness))));
}

void TestMediaPanel::volumeReachesTheBackEndAndStays()
{
    // One record a file: the first file's back end goes on its own thread, so its last calls may
    // come after the next file's first ones.
    const std::array records = {std::make_shared<RecordingBackend::Record>(),
                                std::make_shared<RecordingBackend::Record>()};
    // Counts the back ends made. It sits behind a shared pointer because the lambda cannot change
    // its own captures and any copies of it must share one count; being atomic, it may be raised
    // from any thread.
    auto made = std::make_shared<std::atomic<std::size_t>>(0);
    // Takes the place of the panel from init(). The records are captured by shared pointer because
    // the panel lives until cleanup(), after this function's locals are gone. The index stops at
    // 1, so a third back end would write to the second record instead of going out of range.
    makePanel([records, made](MediaListener& listener) {
        return std::make_unique<RecordingBackend>(listener,
                                                  records.at(std::min<std::size_t>((*made)++, 1)));
    });
    QSlider* volume = m_panel->controls()->volume();
    QCOMPARE(volume->value(), volume->maximum());
    // Built with the same number formatting as RecordingBackend uses, so the strings can be
    // compared as a whole; here it is "volume 0.150515".
    const QString half = QStringLiteral("volume ") + QString::number(loudnessFactor(0.5));
    // Set before anything plays: the first file takes it, before it starts.
    volume->setValue(50);
    m_panel->play(m_wav);
    // The whole list is compared, so the volume must come first and no other call may slip in
    // beside these two.
    QTRY_COMPARE(records[0]->taken(), (QStringList{half, QStringLiteral("open")}));

    volume->setValue(0);
    QTRY_COMPARE(records[0]->taken().last(), QStringLiteral("volume 0"));
    volume->setValue(100);
    QTRY_COMPARE(records[0]->taken().last(), QStringLiteral("volume 1"));

    // The next file plays as loud as the last.
    volume->setValue(50);
    m_panel->closePlayer();
    m_panel->play(m_otherWav);
    QTRY_COMPARE(records[1]->taken(), (QStringList{half, QStringLiteral("open")}));
    // Polled, as closing the player does not wait for the first back end to be destroyed.
    QTRY_COMPARE(records[0]->taken().last(), QStringLiteral("destroyed"));
}

void TestMediaPanel::keepsTheAreaItIsGiven_data()
{
    QTest::addColumn<QSize>("size");
    // Tall enough for the detailed checks of the rows; the other size ends the test early, after
    // the check of the panel's own area.
    QTest::newRow("the window's design size") << QSize(318, 300);
    QTest::newRow("smaller than its contents ask") << QSize(150, 90);
}

// The window's layout places and sizes the panel; playing a file with a long name changes
// neither, and the labels and controls share the area from the top "Click to Close" to the
// bottom one.
void TestMediaPanel::keepsTheAreaItIsGiven()
{
    QFETCH(QSize, size);
    // The larger size ends at x = 329 and y = 319, still within the 400 by 340 window.
    const QRect given(QPoint(12, 20), size);
    m_panel->setGeometry(given);
    const QByteArray longName = QFile::encodeName(m_dir.filePath(
        QStringLiteral("a sound whose name is far longer than any panel could show.wav")));
    QVERIFY(writeWav(QFile::decodeName(longName), 1));

    m_panel->play(longName);
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->durationLabel()->isVisible(), 10000);
    // Delivers layout requests still waiting, which are what could resize the panel after the
    // labels have changed.
    QCoreApplication::processEvents();
    QCOMPARE(m_panel->geometry(), given);
    // A minimum taken over from the contents would let a long name push the window's layout apart.
    QCOMPARE(m_panel->minimumSize(), QSize(0, 0));

    if (size.height() < 200)
        return; // squeezed, the rows overlap; only the panel's own area is kept
    const QRect inside = m_panel->contentsRect();
    // Listed from top to bottom, as the loop below relies on this order.
    QList<QWidget*> rows = {m_panel->closeLabel(0),   m_panel->nameLabel(), m_panel->view(),
                            m_panel->durationLabel(), m_panel->controls(),  m_panel->closeLabel(1)};
    int below = inside.top();
    for (QWidget* row : rows) {
        QVERIFY2(row->isVisible(), qPrintable(row->objectName()));
        QVERIFY2(inside.contains(row->geometry()), qPrintable(row->objectName()));
        // bottom() is the last pixel line of a row, so rows that touch without overlapping pass.
        QVERIFY2(row->y() >= below, qPrintable(row->objectName()));
        below = row->geometry().bottom();
    }
    for (QWidget* control : m_panel->controls()->findChildren<QWidget*>()) {
        QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
        // A child's geometry is relative to its parent, so the controls' rectangle is taken from
        // the origin and not from its place in the panel.
        QVERIFY2(QRect(QPoint(), m_panel->controls()->size()).contains(control->geometry()),
                 qPrintable(control->objectName()));
    }
}

// The panel lies over the file-path list: what lies beneath must not show between or behind its
// labels and controls.
void TestMediaPanel::nothingBeneathShowsThrough()
{
    // A sibling beneath the panel, painted in a colour no part of the panel uses.
    class Beneath : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::magenta); }
    };
    auto* beneath = new Beneath(m_window.get());
    beneath->setGeometry(m_window->rect());
    beneath->show();
    // A new child is stacked above its siblings. Without this it would cover the panel, and the
    // test would look at the wrong widget.
    beneath->lower();
    m_panel->play(m_wav);
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->session()->position() > 0, 10000);

    // Grabs the window, not the panel, so that the sibling is painted into the picture wherever
    // the panel leaves a pixel open.
    const QImage shown = m_window->grab().toImage();
    int magenta = 0;
    const QRect area = m_panel->geometry();
    // QRect's bottom() and right() still belong to the rectangle, hence the inclusive limits. Each
    // matching pixel adds one, so a failure tells how much shows through.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            magenta += shown.pixelColor(x, y) == QColor(Qt::magenta);
    QCOMPARE(magenta, 0);
    // The check itself sees the colour where the panel is not.
    QCOMPARE(shown.pixelColor(area.right() + 2, area.top()), QColor(Qt::magenta));
}

int runMediaPanelTests(int argc, char** argv)
{
    TestMediaPanel tests;
    // qExec() returns the number of failed tests, which main() adds to its sum.
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_media_panel.moc"

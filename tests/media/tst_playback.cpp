// Playing real files, refusing what is not one, and a window that never waits on the media
// library, also when the library never answers.

#include "MediaTests.h"

#include "MediaFiles.h"
#include "MediaPlayerPanel.h"
#include "MediaSession.h"
#include "MediaView.h"
#include "MpvBackend.h"
#include "PlayerControls.h"
#include "StandInBackends.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// makeWindow() hands these same names to every panel made here, whichever backend plays.
const MediaPlayerPanel::Names listNames = {
    QStringLiteral("Frame6"), QStringLiteral("Label12"), QStringLiteral("Click to Close"), {}};

// How long the window may take to answer anything.
constexpr qint64 kAnswerMilliseconds = 100;

} // namespace

// Qt Test runs initTestCase() once, then each test slot, once per row where a slot of the same
// name ending in _data supplies rows. Each test makes its own window, and cleanup() destroys it,
// so only the folder of made files is shared between them.
class TestPlayback : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void playsEachFormat_data();
    void playsEachFormat();
    void videoShowsItsPictures_data();
    void videoShowsItsPictures();
    void closeLetsGoOfTheFile();
    void aNewFileReplacesThePlayingOne();
    void playsANameThatIsNotUtf8();
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    void cannotPlayShowsWhyInThePanel_data();
    void cannotPlayShowsWhyInThePanel();
    void aLibraryThatNeverOpensHoldsNothingUp();
    void nothingPlaysOnAfterTheWindowCloses();

private:
    // A test passes its own factory to replace the real library. Without one the panel gets its
    // default backend.
    void makeWindow(MediaBackendFactory backend = MediaPlayerPanel::defaultBackend());
    // Gives the name as the bytes the system uses, which is what play() and openCount() are given
    // here. It starts from text, so a name that is not valid text has to be put together from
    // bytes in the test itself.
    QByteArray path(const QString& name) const { return QFile::encodeName(m_dir.filePath(name)); }

    // Lives as long as the test object, so the files from initTestCase() serve every test. A test
    // that adds a file of its own takes it away again.
    QTemporaryDir m_dir;
    // Owns the panel too, as its parent widget.
    std::unique_ptr<QWidget> m_window;
    // Not an owner: it dangles once m_window is reset, so it is set to null right after each
    // reset.
    MediaPlayerPanel* m_panel = nullptr;
};

// Makes the sounds and videos once for all tests. If anything fails here, Qt Test runs none of the
// test functions.
void TestPlayback::initTestCase()
{
    // libmpv will not create a player while the number format is another than "C", and
    // QApplication may have taken over the user's locale before this point.
    std::setlocale(LC_NUMERIC, "C"); // as the program does, for the media library
    QVERIFY(m_dir.isValid());
    // Five seconds, as in the ffmpeg inputs below. playsEachFormat() checks for 5000 ms, and the
    // tests that look for an open file need the sound to be still playing.
    QVERIFY(writeWav(m_dir.filePath(QStringLiteral("tone.wav")), 5));
    QVERIFY(writeWav(m_dir.filePath(QStringLiteral("other.wav")), 5));
    // An input that ffmpeg generates itself, a plain tone, so no recorded sample is needed.
    const QStringList sound = {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("sine=frequency=440:duration=5")};
    // The size of 320x240 gives the 4:3 proportions that videoShowsItsPictures() checks, and the
    // test picture changes with time, which its check for new frames needs.
    const QStringList pictures = {QStringLiteral("-f"), QStringLiteral("lavfi"),
                                  QStringLiteral("-i"),
                                  QStringLiteral("testsrc=size=320x240:rate=25:duration=5")};
    // Each entry is a file name and its ffmpeg arguments. Inputs come first and codec options
    // last, because ffmpeg applies an option to the next file named after it. Where no sound codec
    // is given, as for tone.au and clip.mov, ffmpeg chooses its default for the format.
    const std::pair<QString, QStringList> made[] = {
        {QStringLiteral("tone.mp3"),
         sound + QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}},
        {QStringLiteral("tone.ogg"),
         sound + QStringList{QStringLiteral("-c:a"), QStringLiteral("libvorbis")}},
        {QStringLiteral("tone.flac"),
         sound + QStringList{QStringLiteral("-c:a"), QStringLiteral("flac")}},
        {QStringLiteral("tone.m4a"),
         sound + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac")}},
        {QStringLiteral("tone.wma"),
         sound + QStringList{QStringLiteral("-c:a"), QStringLiteral("wmav2")}},
        {QStringLiteral("tone.au"), sound},
        {QStringLiteral("clip.mp4"),
         pictures + sound +
             QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                         QStringLiteral("-c:a"), QStringLiteral("aac")}},
        {QStringLiteral("clip.webm"),
         pictures + sound +
             QStringList{QStringLiteral("-c:v"), QStringLiteral("libvpx"), QStringLiteral("-c:a"),
                         QStringLiteral("libvorbis")}},
        {QStringLiteral("clip.avi"),
         pictures + sound +
             QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"),
                         QStringLiteral("libmp3lame")}},
        {QStringLiteral("clip.mov"),
         pictures + sound +
             QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")}},
        {QStringLiteral("clip.mpg"),
         pictures + sound +
             QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg1video"),
                         QStringLiteral("-c:a"), QStringLiteral("mp2")}},
        {QStringLiteral("clip.wmv"),
         pictures + sound +
             QStringList{QStringLiteral("-c:v"), QStringLiteral("wmv2"), QStringLiteral("-c:a"),
                         QStringLiteral("wmav2")}},
        // A sound in a format the library knows but has no decoder it may start for.
        {QStringLiteral("sonic.mkv"),
         QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=duration=1"), QStringLiteral("-c:a"),
                     QStringLiteral("sonicls"), QStringLiteral("-strict"), QStringLiteral("-2")}},
    };
    // Needs an ffmpeg with all the encoders named above; a single missing one stops the whole run
    // here.
    for (const auto& [name, arguments] : made)
        QVERIFY(makeWithFfmpeg(m_dir.filePath(name), arguments));
}

// Builds the window and panel that the test then uses through m_panel. cleanup() takes them down
// again.
void TestPlayback::makeWindow(MediaBackendFactory backend)
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 340);
    // The window becomes the parent and deletes the panel, so nothing here may delete it.
    m_panel = new MediaPlayerPanel(listNames, m_window.get(), std::move(backend));
    m_panel->setGeometry(10, 10, 318, 300);
    m_window->show();
    // Tests read isVisible() and the pixel size of the view, which mean something only once the
    // window is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Runs after every row, also when a check made the test return early. Where a test has already
// reset the window, this does nothing more.
void TestPlayback::cleanup()
{
    m_window.reset();
    m_panel = nullptr;
}

void TestPlayback::playsEachFormat_data()
{
    QTest::addColumn<QString>("file");
    // Decides whether playsEachFormat() expects MediaPicture::Video or MediaPicture::None.
    QTest::addColumn<bool>("video");
    for (const char* name :
         {"tone.wav", "tone.mp3", "tone.ogg", "tone.flac", "tone.m4a", "tone.wma", "tone.au"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
    for (const char* name :
         {"clip.mp4", "clip.webm", "clip.avi", "clip.mov", "clip.mpg", "clip.wmv"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
}

void TestPlayback::playsEachFormat()
{
    QFETCH(QString, file);
    QFETCH(bool, video);
    makeWindow();
    m_panel->play(path(file));
    MediaSession* session = m_panel->session();
    // Waits for 300 ms of playing rather than for any position above zero, so that the clock is
    // seen to run on. The checks below are then made once, without retrying.
    QTRY_VERIFY_WITH_TIMEOUT(session->position() >= 300, 10000);
    QVERIFY2(!session->failure(), qPrintable(m_panel->statusLine()->text()));
    // Encoders work in whole blocks and may pad the end, so the length is only near 5000 ms: 5040
    // passes, 5120 does not.
    QVERIFY2(std::abs(session->duration() - 5000) <= 100,
             qPrintable(QString::number(session->duration())));
    QCOMPARE(session->picture(), video ? MediaPicture::Video : MediaPicture::None);
    QVERIFY(m_panel->controls()->playPause()->isEnabled());
}

void TestPlayback::videoShowsItsPictures_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("MP4, H.264") << QStringLiteral("clip.mp4");
    QTest::newRow("WebM, VP8") << QStringLiteral("clip.webm");
}

// The pictures are made for the place they are shown in, with the video's proportions, and
// the details of sound stay hidden.
void TestPlayback::videoShowsItsPictures()
{
    QFETCH(QString, file);
    makeWindow();
    m_panel->play(path(file));
    MediaView* view = m_panel->view();
    // The frame is null until the first picture has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(!view->frame().isNull(), 10000);
    QCOMPARE(view->picture(), MediaPicture::Video);
    QCOMPARE(view->accessibleName(), QStringLiteral("Video"));
    // As large as fits, in the video's proportions (4:3), once the library has told its size.
    const QSize place = view->sizeInPixels();
    // One side must fill the place and neither may exceed it. In a place of 300x200, a frame of
    // 267x200 passes: the height fills it, 267 is within 300, and 267 * 3 - 200 * 4 is 1. The
    // margin of 4 allows for rounding, since one pixel of width counts 3 and one of height counts
    // 4.
    const auto fitted = [&] {
        const QSize frame = view->frame().size();
        return (frame.width() == place.width() || frame.height() == place.height()) &&
               frame.width() <= place.width() && frame.height() <= place.height() &&
               std::abs(frame.width() * 3 - frame.height() * 4) <= 4;
    };
    // Retried, because the first frames may be made before the size is known.
    QTRY_VERIFY_WITH_TIMEOUT(fitted(), 10000);
    for (QLabel* detail : {m_panel->titleLabel(), m_panel->artistLabel(), m_panel->albumLabel(),
                           m_panel->durationLabel()})
        QVERIFY(detail->isHidden());
    // New frames come while it plays.
    const QImage first = view->frame();
    // QImage compares pixels, not identity, so this passes only when a picture with different
    // contents has come.
    QTRY_VERIFY_WITH_TIMEOUT(view->frame() != first, 10000);
}

void TestPlayback::closeLetsGoOfTheFile()
{
    makeWindow();
    const QByteArray wav = path(QStringLiteral("tone.wav"));
    m_panel->play(wav);
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->session()->position() > 0, 10000);
    // Shows that openCount() sees the file while it plays; without this, the count of 0 below
    // would prove nothing.
    QVERIFY(openCount(wav) > 0);

    m_panel->closePlayer();
    QVERIFY(!m_panel->isVisible());
    // The session is gone as soon as closePlayer() returns, but the file may be let go a little
    // later, so only the count is retried.
    QVERIFY(!m_panel->session());
    QTRY_COMPARE(openCount(wav), 0);
    QVERIFY(m_panel->nameLabel()->text().isEmpty());
}

void TestPlayback::aNewFileReplacesThePlayingOne()
{
    makeWindow();
    const QByteArray first = path(QStringLiteral("tone.wav"));
    const QByteArray second = path(QStringLiteral("other.wav"));
    m_panel->play(first);
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->session()->position() > 0, 10000);
    // A QPointer turns null when its object is deleted, so the old session can be checked without
    // touching freed memory.
    const QPointer<MediaSession> firstSession = m_panel->session();

    m_panel->play(second);
    // Checked without waiting: play() must have deleted the old session before it returns.
    QVERIFY(!firstSession);
    QVERIFY(m_panel->isVisible());
    QCOMPARE(m_panel->path(), second);
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->session()->position() > 0, 10000);
    // The old file is let go in its own time, while the new one may already be playing.
    QTRY_COMPARE(openCount(first), 0);
    QVERIFY(openCount(second) > 0);
}

void TestPlayback::playsANameThatIsNotUtf8()
{
    makeWindow();
    // Latin-1 bytes that no text encoding here round-trips: only the bytes themselves name it.
    const QByteArray name = QFile::encodeName(m_dir.path()) + "/caf\xe9.wav";
    // writeWav() takes text, which cannot carry the lone byte 0xE9, so the file is written under a
    // plain name and then renamed by its bytes.
    QVERIFY(writeWav(m_dir.filePath(QStringLiteral("plain.wav")), 5));
    QCOMPARE(::rename(path(QStringLiteral("plain.wav")).constData(), name.constData()), 0);
    // The temporary folder cannot remove a name that it cannot spell.
    const auto removeFile = qScopeGuard([&] { ::unlink(name.constData()); });

    m_panel->play(name);
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->session()->position() > 0, 10000);
    QVERIFY(openCount(name) > 0);
    m_panel->closePlayer();
    QTRY_COMPARE(openCount(name), 0);
}

void TestPlayback::refusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<QByteArray>("name");
    // Tells the test below what to create under the name; any value it does not test for falls to
    // its last branch, a link to tone.wav.
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("text"); // empty: it plays
    QTest::newRow("named pipe") << QByteArray("song.mp3") << QByteArray("fifo")
                                << "Cannot play: song.mp3 is a named pipe (FIFO).";
    // The line on screen is text, so fromUtf8() puts a replacement character where a byte is not
    // valid UTF-8. The expected message is made the same way.
    QTest::newRow("named pipe, name not UTF-8")
        << QByteArray("chanson \xe9t\xe9.mp3") << QByteArray("fifo")
        << QStringLiteral("Cannot play: ") + QString::fromUtf8("chanson \xe9t\xe9.mp3") +
               QStringLiteral(" is a named pipe (FIFO).");
    // The message gives the name of the link but the kind of what it leads to.
    QTest::newRow("link to a named pipe") << QByteArray("linked.wav") << QByteArray("fifo link")
                                          << "Cannot play: linked.wav is a named pipe (FIFO).";
    QTest::newRow("socket") << QByteArray("socket.wav") << QByteArray("socket")
                            << "Cannot play: socket.wav is a socket.";
    QTest::newRow("folder") << QByteArray("album.wav") << QByteArray("folder")
                            << "Cannot play: album.wav is a folder.";
    QTest::newRow("character device") << QByteArray("null.wav") << QByteArray("device")
                                      << "Cannot play: null.wav is a character device.";
    // A link as such is no reason to refuse: this one leads to a regular file and plays.
    QTest::newRow("link to a sound file")
        << QByteArray("link.wav") << QByteArray("file link") << QString();
}

// What is not a regular file is named at once and never opened, so no open can wait: a named
// pipe has no writer here, and would hold up whatever opened it for ever.
void TestPlayback::refusesWhatIsNotARegularFile()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, kind);
    QFETCH(QString, text);
    makeWindow();
    // Joined as bytes, because one of the names is not valid UTF-8 and would not survive a trip
    // through QString.
    const QByteArray item = QFile::encodeName(m_dir.path()) + '/' + name;
    const QByteArray pipe = path(QStringLiteral("pipe"));
    int socketFd = -1;
    // Runs on every return, also after a failed check, since the rows share one folder. unlink()
    // fails on a folder and rmdir() on anything else, so calling both clears whichever kind was
    // made, and a missing pipe does no harm.
    const auto removeAll = qScopeGuard([&] {
        if (socketFd >= 0)
            ::close(socketFd);
        ::unlink(item.constData());
        ::rmdir(item.constData());
        ::unlink(pipe.constData());
    });
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(item.constData(), 0644), 0);
    } else if (kind == "fifo link") {
        // The pipe lies under a name of its own, and only the link carries the name that is
        // played.
        QCOMPARE(::mkfifo(pipe.constData(), 0644), 0);
        QCOMPARE(::symlink(pipe.constData(), item.constData()), 0);
    } else if (kind == "socket") {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less, so that a zero byte is left after the name: with room for 108 bytes, 107
        // still fit. The address was zeroed above, so that byte need not be written.
        QVERIFY(std::size_t(item.size()) < sizeof address.sun_path);
        std::copy(item.begin(), item.end(), address.sun_path);
        // Binding is what creates the socket's entry in the folder.
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    } else if (kind == "folder") {
        QCOMPARE(::mkdir(item.constData(), 0755), 0);
    } else if (kind == "device") {
        // Making a device node needs special rights, so a link to one that exists stands for it.
        QCOMPARE(::symlink("/dev/null", item.constData()), 0);
    } else {
        QCOMPARE(::symlink(path(QStringLiteral("tone.wav")).constData(), item.constData()), 0);
    }

    QElapsedTimer clock;
    clock.start();
    m_panel->play(item);
    QVERIFY(m_panel->isVisible());
    MediaSession* session = m_panel->session();
    if (text.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(session->position() > 0, 10000);
        QVERIFY(m_panel->statusLine()->isHidden());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->statusLine()->isVisible(), 10000);
    // The wait above allows ten seconds, so an answer that comes late fails here and one that
    // never comes fails there.
    QVERIFY(clock.elapsed() < 1000);
    QCOMPARE(m_panel->statusLine()->text(), text);
    QVERIFY(!m_panel->controls()->playPause()->isEnabled());
    // Covers both the pipe itself and the link to it.
    if (kind.startsWith("fifo")) {
        // Nobody has the pipe open for reading: a writer that will not wait finds no reader.
        const int writer = ::open(item.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // Kept at once, because close() and the checks below may change errno.
        const int error = errno;
        if (writer >= 0)
            ::close(writer);
        // Opening a pipe for writing without waiting fails with ENXIO only while no reader has it
        // open. Had the player opened it, this would give a descriptor instead.
        QCOMPARE(writer, -1);
        QCOMPARE(error, ENXIO);
    }
    // The next file plays as usual.
    m_panel->closePlayer();
    // Played in the same panel, so a refusal must leave no message or state behind that affects
    // the next file.
    m_panel->play(path(QStringLiteral("tone.wav")));
    QVERIFY(m_panel->statusLine()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->session()->position() > 0, 10000);
}

void TestPlayback::cannotPlayShowsWhyInThePanel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: the file is made above or missing
    QTest::addColumn<QString>("meaning");    // what the line says first
    const QString notPlayable = QStringLiteral(
        "Cannot play: this file is not a sound or video that this computer can play.");
    // The system's words come from qt_error_string() and not from a fixed text, so they match
    // whatever language the system answers in.
    QTest::newRow("missing file")
        << QStringLiteral("gone.mp3") << QByteArray()
        << QStringLiteral("Cannot play: the file cannot be read. The system says: ") +
               qt_error_string(ENOENT) + QStringLiteral(".");
    // Ends in ": ", which makes the test below also require some words after it.
    QTest::newRow("not a sound file")
        << QStringLiteral("notes.wav") << QByteArray("These are notes, not sound.\n").repeated(40)
        << notPlayable + QStringLiteral(" The player says: ");
    // The file is made in initTestCase() with the encoder sonicls, yet the message names the
    // format as sonic.
    QTest::newRow("no decoder to start")
        << QStringLiteral("sonic.mkv") << QByteArray()
        << notPlayable + QString::fromUtf8(" No decoder for \u201csonic\u201d could be started."
                                           " The player says: ");
}

// The failure shows as one line inside the panel, saying what it means before the system's or
// the library's own words; the program adds no box of its own, and the next file plays.
void TestPlayback::cannotPlayShowsWhyInThePanel()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, meaning);
    makeWindow();
    const QString file = m_dir.filePath(name);
    // The file object goes out of scope at the end of this block, which closes it and writes out
    // its contents before the player reads them.
    if (!content.isEmpty()) {
        QFile written(file);
        QVERIFY(written.open(QIODevice::WriteOnly));
        QCOMPARE(written.write(content), content.size());
    }
    // Removes only what this row wrote; sonic.mkv belongs to the whole run.
    const auto removeFile = qScopeGuard([&] {
        if (!content.isEmpty())
            QFile::remove(file);
    });

    QLabel* status = m_panel->statusLine();
    QVERIFY(!status->isVisible());
    m_panel->play(QFile::encodeName(file));
    QTRY_VERIFY_WITH_TIMEOUT(status->isVisible(), 10000);
    // The text is retried as well, in case the line is already visible before its final words are
    // there.
    QTRY_VERIFY2(status->text().startsWith(meaning), qPrintable(status->text()));
    // The library's words follow where the line names it, and the line ends as a sentence.
    if (meaning.endsWith(QStringLiteral(": ")))
        QVERIFY(status->text().size() > meaning.size() + 1);
    QVERIFY(status->text().endsWith(u'.'));
    QCOMPARE(m_panel->nameLabel()->text(), name);
    QVERIFY(!m_panel->controls()->playPause()->isEnabled());
    QCOMPARE(m_panel->controls()->playPause()->text(), QStringLiteral("Play"));
    QVERIFY(!QApplication::activeModalWidget());
    // A message box would be a second top-level widget, even one that is not modal.
    QCOMPARE(QApplication::topLevelWidgets(), QWidgetList{m_window.get()});
    QVERIFY(m_panel->isVisible());

    m_panel->closePlayer();
    QVERIFY(!m_panel->isVisible());
    m_panel->play(path(QStringLiteral("tone.wav")));
    // The old message must go as soon as play() is called, and the check is repeated below once
    // the sound runs, in case it comes back.
    QVERIFY(!status->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->session()->position() > 0, 10000);
    QVERIFY(!status->isVisible());
    QVERIFY(m_panel->controls()->playPause()->isEnabled());
}

// A library stuck in opening a file holds up neither the window, nor closing the panel, nor
// the next file, nor closing the window; once it comes back, its thread ends too.
void TestPlayback::aLibraryThatNeverOpensHoldsNothingUp()
{
    // Shared by the test, the factory and the backend, because the stuck thread may outlast any
    // one of them.
    auto gate = std::make_shared<BlockingBackend::Gate>();
    // Opens the gate also when a check fails, so that no thread stays stuck for the tests that
    // follow. After a full run this is the second release, so release() must bear being called
    // twice.
    const auto letGo = qScopeGuard([&] { gate->release(); });
    // Atomic, so the count holds even if the factory is called from another thread.
    auto made = std::make_shared<std::atomic<int>>(0);
    makeWindow([gate, made](MediaListener& listener) -> std::unique_ptr<MediaBackend> {
        // The count before adding is 0 only for the first backend, which gets stuck. Every later
        // one is the real library, so the second file can play.
        if ((*made)++ == 0)
            return std::make_unique<BlockingBackend>(gate);
        return makeMpvBackend(listener);
    });

    // Shown once before, so that what is timed is the playing alone, not the first layout.
    m_panel->show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    m_panel->play(path(QStringLiteral("tone.wav")));
    QVERIFY(clock.elapsed() < kAnswerMilliseconds);
    // Makes sure the backend is really stuck before the window is timed; otherwise the ticks below
    // could pass without testing anything.
    QTRY_VERIFY(gate->hasEntered());

    // The window goes on answering: a timer every 10 ms is never late by 100 ms.
    clock.restart();
    // Starts with 0 so that the wait for the first tick is measured too. More than 30 entries
    // means at least 30 ticks, about 300 ms of answering.
    QList<qint64> ticks{0};
    QTimer ticking;
    connect(&ticking, &QTimer::timeout, this, [&] { ticks.append(clock.elapsed()); });
    ticking.start(10);
    QTRY_VERIFY(ticks.size() > 30);
    ticking.stop();
    // Compares neighbours: ticks at 20 and 135 leave a gap of 115 ms and fail, while 20 and 31
    // pass.
    for (qsizetype i = 1; i < ticks.size(); ++i)
        QVERIFY2(
            ticks[i] - ticks[i - 1] < kAnswerMilliseconds,
            qPrintable(QStringLiteral("%1 ms without an answer").arg(ticks[i] - ticks[i - 1])));

    // "Click to Close" closes at once.
    QSignalSpy requested(m_panel, &MediaPlayerPanel::closeRequested);
    clock.restart();
    // The click is handled before mouseClick() returns, so the time measured includes the closing.
    QTest::mouseClick(m_panel->closeLabel(0), Qt::LeftButton);
    QVERIFY(clock.elapsed() < kAnswerMilliseconds);
    QVERIFY(!m_panel->isVisible());
    QCOMPARE(requested.count(), 1);
    QVERIFY(!m_panel->session());

    // The next file plays at once.
    m_panel->play(path(QStringLiteral("other.wav")));
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->session()->position() > 0, 10000);
    QVERIFY(!m_panel->session()->failure());

    // Closing the window does not wait either.
    clock.restart();
    // Destroys the panel with a session still playing, while the first backend is still stuck.
    m_window.reset();
    m_panel = nullptr;
    QVERIFY(clock.elapsed() < kAnswerMilliseconds);

    // Only the stuck library's thread is left; when the library comes back it ends as well.
    QCOMPARE(gate->living(), 1);
    gate->release();
    QTRY_COMPARE(gate->living(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(playingThreadCount(), 0, 10000);
}

// Closing the window stops the sound and pictures and ends every thread that played them.
void TestPlayback::nothingPlaysOnAfterTheWindowCloses()
{
    makeWindow();
    m_panel->play(path(QStringLiteral("clip.mp4")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->view()->frame().isNull(), 10000);
    // Both counts must be above zero while the video plays, or the zeros after closing would prove
    // nothing.
    QVERIFY(playingThreadCount() > 0);
    QVERIFY(openCount(path(QStringLiteral("clip.mp4"))) > 0);

    m_window.reset();
    m_panel = nullptr;
    QTRY_COMPARE_WITH_TIMEOUT(playingThreadCount(), 0, 10000);
    // Not retried: once the playing threads have ended, nothing may still hold the file.
    QCOMPARE(openCount(path(QStringLiteral("clip.mp4"))), 0);
}

// Creates no application object, so the caller must have a QApplication before calling, as widgets
// need one. The result is zero only when every test passed.
int runPlaybackTests(int argc, char** argv)
{
    TestPlayback tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_playback.moc"

/*
 * Tests the media panel from outside: each case hands it a real file as encoded path bytes, then
 * checks the visible widgets, the state of the QMediaPlayer behind them and the signal sent on a
 * click. The WAV files are generated once in a temporary folder, while a new window and panel are
 * built and destroyed around each test run. Playback is asynchronous, so checks on position, load
 * failure and file release poll with the QTRY macros. Whether the file was let go is read from the
 * process's own descriptor table under /proc, which ties these tests to Linux.
 */
#include "MediaPlayerPanel.h"

#include <QApplication>
#include <QAudioOutput>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoWidget>

#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

// A mono 16-bit PCM WAV file holding a quiet tone.
static bool writeWav(const QString& path, int seconds)
{
    // For 5 seconds this gives 40000 samples, 80000 data bytes and a RIFF size of 80036.
    constexpr quint32 rate = 8000;
    const quint32 samples = rate * quint32(seconds);
    const quint32 dataBytes = samples * 2;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    // QDataStream writes big-endian by default, while WAV fields and samples are little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 24 of the fmt chunk and 8
    // of the data header make 36.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    // In order: fmt chunk length, PCM, one channel, sample rate, bytes per second, bytes per
    // frame, bits per sample. The casts set the width of each field on disk.
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(800 * std::sin(2 * M_PI * 440 * i / rate));
    return out.status() == QDataStream::Ok;
}

// Lets the struct travel through QVariant, which addColumn and QFETCH need for a column of this
// type.
Q_DECLARE_METATYPE(MediaPlayerPanel::Names)

// How many of this process's open files are `path`.
static int openCount(const QByteArray& path)
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // Each entry is a symlink to what the descriptor refers to. QDir::System keeps links whose
    // target doesn't exist as a path, such as sockets.
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        char target[4096];
        const ssize_t size =
            ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
        // readlink adds no terminating zero, so the length must come from its result; a descriptor
        // closed since the listing gives -1 and is skipped. Comparing bytes also works for names
        // that can't be decoded.
        if (size > 0 && QByteArrayView(target, size) == path)
            ++count;
    }
    return count;
}

static const MediaPlayerPanel::Names gridNames = {"Frame7", "Label13", "Click to Close", "Close"};

class TestMediaPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void namesAndTexts_data();
    void namesAndTexts();
    void playShowsThePanelAndPlays();
    void closeStopsAndLetsGoOfTheFile();
    void closingWhileNothingPlaysOnlyHides();
    void aNewFileReplacesThePlayingOne();
    void playsANameThatIsNotUtf8();
    void clickClosesThePanel_data();
    void clickClosesThePanel();
    void clickOnTheVideoKeepsPlaying();
    void missingFileShowsNoMessage();

private:
    QTemporaryDir m_dir;
    // Paths are kept as file system bytes, the form that play() and openCount() take.
    QByteArray m_wav;
    QByteArray m_otherWav;
    // Owns the panel through Qt's parent-child tree; m_panel only points into it.
    std::unique_ptr<QWidget> m_window;
    MediaPlayerPanel* m_panel = nullptr;
};

void TestMediaPanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A blank and a non-ASCII letter, so the path must reach the player percent-encoded.
    m_wav = QFile::encodeName(m_dir.filePath(QString::fromUtf8("my tone ü.wav")));
    m_otherWav = QFile::encodeName(m_dir.filePath("other.WAV"));
    // Five seconds leave time to see the position move while the file is still playing.
    QVERIFY(writeWav(QFile::decodeName(m_wav), 5));
    QVERIFY(writeWav(QFile::decodeName(m_otherWav), 5));
}

void TestMediaPanel::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 300);
    m_panel = new MediaPlayerPanel(gridNames, m_window.get());
    m_panel->setGeometry(10, 10, 300, 200);
    m_window->show();
    // The click tests need a window that is really on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestMediaPanel::cleanup()
{
    // Deletes the panel along with its parent, so m_panel must not be used after this.
    m_window.reset();
    m_panel = nullptr;
}

void TestMediaPanel::namesAndTexts_data()
{
    QTest::addColumn<MediaPlayerPanel::Names>("names");
    QTest::newRow("list edition") << MediaPlayerPanel::Names{"Frame6", "Label12", "Click to Close",
                                                             QString()};
    QTest::newRow("grid edition") << gridNames;
}

void TestMediaPanel::namesAndTexts()
{
    QFETCH(MediaPlayerPanel::Names, names);
    QWidget window;
    // Declared after its parent so that it is destroyed first. The other way round, the window
    // would try to delete a panel that lives on the stack.
    MediaPlayerPanel panel(names, &window);
    window.show();

    QCOMPARE(panel.objectName(), names.frame);
    QCOMPARE(panel.toolTip(), names.toolTip);
    for (int i = 0; i < 2; ++i) {
        // The index is appended in brackets, so "Label13" gives "Label13(0)" and "Label13(1)".
        QCOMPARE(panel.closeLabel(i)->objectName(), names.label + QStringLiteral("(%1)").arg(i));
        QCOMPARE(panel.closeLabel(i)->text(), QStringLiteral("Click to Close"));
        QCOMPARE(panel.closeLabel(i)->toolTip(), names.toolTip);
    }
    QVERIFY(panel.closeLabel(0) != panel.closeLabel(1));
    // Hidden until a file is given to it; no player until then.
    QVERIFY(!panel.isVisible());
    QVERIFY(!panel.mediaPlayer());
}

void TestMediaPanel::playShowsThePanelAndPlays()
{
    m_panel->play(m_wav);
    QVERIFY(m_panel->isVisible());
    QMediaPlayer* player = m_panel->mediaPlayer();
    QVERIFY(player);
    QCOMPARE(player->source().toLocalFile(), QFile::decodeName(m_wav));
    QCOMPARE(player->videoOutput(), m_panel->videoWidget());
    QVERIFY(player->audioOutput());
    QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);
    // It really plays: the position moves on.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, 10000);
    QCOMPARE(player->error(), QMediaPlayer::NoError);
}

void TestMediaPanel::closeStopsAndLetsGoOfTheFile()
{
    m_panel->play(m_wav);
    QMediaPlayer* player = m_panel->mediaPlayer();
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, 10000);

    // Proves that openCount() can see the file at all; without this the final count of 0 would
    // mean nothing.
    QVERIFY(openCount(m_wav) > 0);

    m_panel->closePlayer();
    QVERIFY(!m_panel->isVisible());
    // The pointer was taken before closing, so this relies on the panel keeping its player alive
    // when it closes.
    QCOMPARE(player->playbackState(), QMediaPlayer::StoppedState);
    QVERIFY(player->source().isEmpty());
    QCOMPARE(player->mediaStatus(), QMediaPlayer::NoMedia);
    // Polled, because the descriptor may be released a little after the source is cleared.
    QTRY_COMPARE(openCount(m_wav), 0);
}

void TestMediaPanel::closingWhileNothingPlaysOnlyHides()
{
    QSignalSpy requested(m_panel, &MediaPlayerPanel::closeRequested);
    // Shown by hand, without play(), so there is no player for closePlayer() to stop.
    m_panel->show();
    m_panel->closePlayer();
    QVERIFY(!m_panel->isVisible());
    QVERIFY(!m_panel->mediaPlayer());
    QCOMPARE(requested.count(), 0);
}

void TestMediaPanel::aNewFileReplacesThePlayingOne()
{
    m_panel->play(m_wav);
    QMediaPlayer* player = m_panel->mediaPlayer();
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, 10000);

    m_panel->closePlayer();
    m_panel->play(m_otherWav);
    // The same player object is reused for the second file, not replaced.
    QCOMPARE(m_panel->mediaPlayer(), player);
    QVERIFY(m_panel->isVisible());
    QCOMPARE(player->source().toLocalFile(), QFile::decodeName(m_otherWav));
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, 10000);
}

void TestMediaPanel::playsANameThatIsNotUtf8()
{
    // Latin-1 bytes that no text encoding here round-trips: only the bytes themselves name it.
    const QByteArray name = QFile::encodeName(m_dir.path()) + "/caf\xe9.wav";
    // writeWav() takes a QString, which can't carry this name, so the file is written under a
    // plain one and renamed at byte level.
    QVERIFY(writeWav(m_dir.filePath("plain.wav"), 5));
    QCOMPARE(::rename(QFile::encodeName(m_dir.filePath("plain.wav")).constData(), name.constData()),
             0);
    // The temporary folder cannot remove a name that it cannot spell.
    const auto removeFile = qScopeGuard([&] { ::unlink(name.constData()); });

    m_panel->play(name);
    QMediaPlayer* player = m_panel->mediaPlayer();
    // The byte 0xE9 must appear as "%E9" in the URL, not as the UTF-8 pair "%C3%A9". Slashes are
    // exempt from the encoding so the path keeps its structure.
    QCOMPARE(player->source().toEncoded(), "file://" + name.toPercentEncoding("/"));
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, 10000);
    QVERIFY(openCount(name) > 0);

    m_panel->closePlayer();
    QVERIFY(!m_panel->isVisible());
    QTRY_COMPARE(openCount(name), 0);
}

void TestMediaPanel::clickClosesThePanel_data()
{
    QTest::addColumn<int>("target"); // 0 and 1: the labels; -1: the frame itself
    QTest::newRow("Click to Close (0)") << 0;
    QTest::newRow("Click to Close (1)") << 1;
    QTest::newRow("the frame") << -1;
}

void TestMediaPanel::clickClosesThePanel()
{
    QFETCH(int, target);
    QSignalSpy requested(m_panel, &MediaPlayerPanel::closeRequested);
    m_panel->play(m_wav);
    QMediaPlayer* player = m_panel->mediaPlayer();
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, 10000);

    if (target >= 0) {
        QLabel* label = m_panel->closeLabel(target);
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    } else {
        // The frame's margin, outside the labels and the video area.
        QCOMPARE(m_panel->childAt(1, 1), nullptr);
        // The point is in the panel's own coordinates; the check above ensures that no child
        // widget lies there.
        QTest::mouseClick(m_panel, Qt::LeftButton, {}, QPoint(1, 1));
    }
    // Checked without waiting: the panel must be closed by the time the click has been handled.
    QVERIFY(!m_panel->isVisible());
    // One click must give exactly one signal, whichever widget took it.
    QCOMPARE(requested.count(), 1);
    QCOMPARE(player->playbackState(), QMediaPlayer::StoppedState);
    QVERIFY(player->source().isEmpty());
}

void TestMediaPanel::clickOnTheVideoKeepsPlaying()
{
    QSignalSpy requested(m_panel, &MediaPlayerPanel::closeRequested);
    m_panel->play(m_wav);
    QVideoWidget* video = m_panel->videoWidget();
    QTest::mouseClick(video, Qt::LeftButton, {}, video->rect().center());
    QVERIFY(m_panel->isVisible());
    QCOMPARE(requested.count(), 0);
    QCOMPARE(m_panel->mediaPlayer()->playbackState(), QMediaPlayer::PlayingState);
}

void TestMediaPanel::missingFileShowsNoMessage()
{
    const QByteArray missing = QFile::encodeName(m_dir.filePath("gone.mp3"));
    m_panel->play(missing);
    QMediaPlayer* player = m_panel->mediaPlayer();
    QVERIFY(player);
    // The load failure arrives asynchronously, so the status is polled.
    QTRY_COMPARE_WITH_TIMEOUT(player->mediaStatus(), QMediaPlayer::InvalidMedia, 10000);
    QVERIFY(player->error() != QMediaPlayer::NoError);
    // The program's own reaction is none: no box, the panel stays as Play left it.
    QVERIFY(!QApplication::activeModalWidget());
    // Also catches a message window that isn't modal; the panel is a child and so isn't in this
    // list.
    QCOMPARE(QApplication::topLevelWidgets(), QWidgetList{m_window.get()});
    QVERIFY(m_panel->isVisible());

    // And the player still works afterwards.
    m_panel->closePlayer();
    QVERIFY(!m_panel->isVisible());
    // Playing must recover on the same player, since the position is read through the pointer
    // taken before the failure.
    m_panel->play(m_wav);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, 10000);
}

// Generates a main() that creates the QApplication the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMediaPanel)
#include "tst_media_panel.moc"

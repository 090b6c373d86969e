#include "MediaPlayerPanel.h"
#include "PlayerControls.h"

#include <QApplication>
#include <QAudio>
#include <QAudioOutput>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVideoWidget>

#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

// A mono 16-bit PCM WAV file holding a quiet tone.
static bool writeWav(const QString& path, int seconds)
{
    constexpr quint32 rate = 8000;
    const quint32 samples = rate * quint32(seconds);
    const quint32 dataBytes = samples * 2;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(800 * std::sin(2 * M_PI * 440 * i / rate));
    return out.status() == QDataStream::Ok;
}

Q_DECLARE_METATYPE(MediaPlayerPanel::Names)

// How many of this process's open files are `path`.
static int openCount(const QByteArray& path)
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        char target[4096];
        const ssize_t size =
            ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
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
    void clickInsideKeepsPlaying_data();
    void clickInsideKeepsPlaying();
    void cannotPlayShowsWhyInThePanel_data();
    void cannotPlayShowsWhyInThePanel();
    void showsTheFilesName_data();
    void showsTheFilesName();
    void playPauseToggles();
    void sliderAndTimesFollowAndSeek();
    void playingTimeTexts_data();
    void playingTimeTexts();
    void volumeReachesTheOutputAndStays();
    void keepsTheAreaItIsGiven_data();
    void keepsTheAreaItIsGiven();
    void nothingBeneathShowsThrough();

private:
    QTemporaryDir m_dir;
    QByteArray m_wav;
    QByteArray m_otherWav;
    std::unique_ptr<QWidget> m_window;
    MediaPlayerPanel* m_panel = nullptr;
};

void TestMediaPanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A blank and a non-ASCII letter, so the path must reach the player percent-encoded.
    m_wav = QFile::encodeName(m_dir.filePath(QString::fromUtf8("my tone ü.wav")));
    m_otherWav = QFile::encodeName(m_dir.filePath("other.WAV"));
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
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestMediaPanel::cleanup()
{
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
    MediaPlayerPanel panel(names, &window);
    window.show();

    QCOMPARE(panel.objectName(), names.frame);
    QCOMPARE(panel.toolTip(), names.toolTip);
    for (int i = 0; i < 2; ++i) {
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

    QVERIFY(openCount(m_wav) > 0);

    m_panel->closePlayer();
    QVERIFY(!m_panel->isVisible());
    QCOMPARE(player->playbackState(), QMediaPlayer::StoppedState);
    QVERIFY(player->source().isEmpty());
    QCOMPARE(player->mediaStatus(), QMediaPlayer::NoMedia);
    QTRY_COMPARE(openCount(m_wav), 0);
    QVERIFY(m_panel->nameLabel()->text().isEmpty());
}

void TestMediaPanel::closingWhileNothingPlaysOnlyHides()
{
    QSignalSpy requested(m_panel, &MediaPlayerPanel::closeRequested);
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
    QCOMPARE(m_panel->mediaPlayer(), player);
    QVERIFY(m_panel->isVisible());
    QCOMPARE(player->source().toLocalFile(), QFile::decodeName(m_otherWav));
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, 10000);
}

void TestMediaPanel::playsANameThatIsNotUtf8()
{
    // Latin-1 bytes that no text encoding here round-trips: only the bytes themselves name it.
    const QByteArray name = QFile::encodeName(m_dir.path()) + "/caf\xe9.wav";
    QVERIFY(writeWav(m_dir.filePath("plain.wav"), 5));
    QCOMPARE(::rename(QFile::encodeName(m_dir.filePath("plain.wav")).constData(), name.constData()),
             0);
    // The temporary folder cannot remove a name that it cannot spell.
    const auto removeFile = qScopeGuard([&] { ::unlink(name.constData()); });

    m_panel->play(name);
    QMediaPlayer* player = m_panel->mediaPlayer();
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
        QTest::mouseClick(m_panel, Qt::LeftButton, {}, QPoint(1, 1));
    }
    QVERIFY(!m_panel->isVisible());
    QCOMPARE(requested.count(), 1);
    QCOMPARE(player->playbackState(), QMediaPlayer::StoppedState);
    QVERIFY(player->source().isEmpty());
}

void TestMediaPanel::clickInsideKeepsPlaying_data()
{
    QTest::addColumn<QString>("target"); // object name of the child clicked
    QTest::newRow("the file's name") << QStringLiteral("mediaName");
    QTest::newRow("the elapsed time") << QStringLiteral("mediaElapsed");
    QTest::newRow("the volume") << QStringLiteral("mediaVolume");
}

// Only the frame's own area and the two labels close the panel.
void TestMediaPanel::clickInsideKeepsPlaying()
{
    QFETCH(QString, target);
    QSignalSpy requested(m_panel, &MediaPlayerPanel::closeRequested);
    m_panel->play(m_wav);
    auto* child = m_panel->findChild<QWidget*>(target);
    QVERIFY(child && child->isVisible());
    QTest::mouseClick(child, Qt::LeftButton, {}, QPoint(2, child->height() / 2));
    QVERIFY(m_panel->isVisible());
    QCOMPARE(requested.count(), 0);
    QCOMPARE(m_panel->mediaPlayer()->playbackState(), QMediaPlayer::PlayingState);
}

void TestMediaPanel::cannotPlayShowsWhyInThePanel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: the file does not exist
    QTest::newRow("missing file") << QStringLiteral("gone.mp3") << QByteArray();
    QTest::newRow("not a sound file")
        << QStringLiteral("notes.wav") << QByteArray("These are notes, not sound.\n").repeated(40);
}

// The player's failure shows as one line inside the panel; the program adds no box of its own,
// and the next file plays as usual.
void TestMediaPanel::cannotPlayShowsWhyInThePanel()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(name);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    const auto removeFile = qScopeGuard([&] { QFile::remove(path); });

    QLabel* status = m_panel->statusLine();
    QVERIFY(!status->isVisible());
    m_panel->play(QFile::encodeName(path));
    QMediaPlayer* player = m_panel->mediaPlayer();
    QTRY_VERIFY_WITH_TIMEOUT(status->isVisible(), 10000);
    QVERIFY(player->error() != QMediaPlayer::NoError);
    QVERIFY(!player->errorString().isEmpty());
    QCOMPARE(status->text(), QStringLiteral("Cannot play: ") + player->errorString());
    QCOMPARE(m_panel->nameLabel()->text(), name);
    QVERIFY(!m_panel->controls()->playPause()->isEnabled());
    QCOMPARE(m_panel->controls()->playPause()->text(), QStringLiteral("Play"));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(QApplication::topLevelWidgets(), QWidgetList{m_window.get()});
    QVERIFY(m_panel->isVisible());

    m_panel->closePlayer();
    QVERIFY(!m_panel->isVisible());
    m_panel->play(m_wav);
    QVERIFY(!status->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, 10000);
    QVERIFY(!status->isVisible());
    QVERIFY(m_panel->controls()->playPause()->isEnabled());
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
    const QByteArray path = QFile::encodeName(m_dir.path()) + '/' + name;
    QVERIFY(writeWav(m_dir.filePath("plain.wav"), 1));
    QCOMPARE(::rename(QFile::encodeName(m_dir.filePath("plain.wav")).constData(), path.constData()),
             0);
    const auto removeFile = qScopeGuard([&] { ::unlink(path.constData()); });

    QLabel* label = m_panel->nameLabel();
    QVERIFY(label->text().isEmpty());
    m_panel->play(path);
    QCOMPARE(label->text(), shown);
    QVERIFY(label->isVisible());
    // A name too long for the panel is cut on the screen, not in what the label holds.
    QCOMPARE(label->toolTip(), QString::fromUtf8(path));

    m_panel->closePlayer();
    QVERIFY(label->text().isEmpty());
    m_panel->play(m_otherWav);
    QCOMPARE(label->text(), QStringLiteral("other.WAV"));
}

void TestMediaPanel::playPauseToggles()
{
    QToolButton* button = m_panel->controls()->playPause();
    QVERIFY(!button->isEnabled()); // nothing to play yet
    m_panel->play(m_wav);
    QMediaPlayer* player = m_panel->mediaPlayer();
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, 10000);
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Pause"));

    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(player->playbackState(), QMediaPlayer::PausedState);
    QCOMPARE(button->text(), QStringLiteral("Play"));
    const qint64 pausedAt = player->position();
    QVERIFY(m_panel->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(player->playbackState(), QMediaPlayer::PlayingState);
    QCOMPARE(button->text(), QStringLiteral("Pause"));
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > pausedAt + 100, 10000);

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
    QMediaPlayer* player = m_panel->mediaPlayer();
    QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 0, 10000);
    QVERIFY(std::abs(player->duration() - 5000) < 50);
    QCOMPARE(slider->maximum(), int(player->duration()));
    QCOMPARE(controls->total()->text(), QStringLiteral("0:05"));
    QTRY_VERIFY(slider->isEnabled());

    // The knob and the elapsed time follow the playing position.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 1000, 10000);
    QTRY_VERIFY(slider->value() >= 1000);
    QTRY_COMPARE(controls->elapsed()->text(), playingTimeText(slider->value()));

    // Moving the knob moves the playing position there.
    slider->setSliderPosition(3500);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 3500, 10000);
    QVERIFY(player->position() < 4500);
    QTRY_COMPARE(controls->elapsed()->text(), QStringLiteral("0:03"));

    m_panel->closePlayer();
    QCOMPARE(slider->value(), 0);
    QVERIFY(!slider->isEnabled());
    QCOMPARE(controls->elapsed()->text(), QStringLiteral("0:00"));
    QCOMPARE(controls->total()->text(), QStringLiteral("0:00"));
}

void TestMediaPanel::playingTimeTexts_data()
{
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qint64(0) << QStringLiteral("0:00");
    QTest::newRow("below a second") << qint64(999) << QStringLiteral("0:00");
    QTest::newRow("a minute and a second") << qint64(61000) << QStringLiteral("1:01");
    QTest::newRow("just below an hour") << qint64(3599999) << QStringLiteral("59:59");
    QTest::newRow("an hour") << qint64(3600000) << QStringLiteral("1:00:00");
    QTest::newRow("ten hours and a bit") << qint64(36061000) << QStringLiteral("10:01:01");
    QTest::newRow("unknown (negative)") << qint64(-1) << QStringLiteral("0:00");
}

void TestMediaPanel::playingTimeTexts()
{
    QFETCH(qint64, milliseconds);
    QFETCH(QString, text);
    QCOMPARE(playingTimeText(milliseconds), text);
}

void TestMediaPanel::volumeReachesTheOutputAndStays()
{
    QSlider* volume = m_panel->controls()->volume();
    QCOMPARE(volume->value(), volume->maximum());
    // Set before there is a player: the first player takes it.
    volume->setValue(50);
    m_panel->play(m_wav);
    QAudioOutput* output = m_panel->mediaPlayer()->audioOutput();
    const float half =
        QAudio::convertVolume(0.5f, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale);
    QVERIFY(half > 0 && half < 0.5f);
    QCOMPARE(output->volume(), half);

    volume->setValue(0);
    QCOMPARE(output->volume(), 0.0f);
    volume->setValue(100);
    QCOMPARE(output->volume(), 1.0f);

    // The next file plays as loud as the last.
    volume->setValue(50);
    m_panel->closePlayer();
    m_panel->play(m_otherWav);
    QCOMPARE(m_panel->mediaPlayer()->audioOutput()->volume(), half);
}

void TestMediaPanel::keepsTheAreaItIsGiven_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("the window's design size") << QSize(318, 300);
    QTest::newRow("smaller than its contents ask") << QSize(150, 90);
}

// The window's layout places and sizes the panel; playing a file with a long name changes
// neither, and the labels and controls share the area from the top "Click to Close" to the
// bottom one.
void TestMediaPanel::keepsTheAreaItIsGiven()
{
    QFETCH(QSize, size);
    const QRect given(QPoint(12, 20), size);
    m_panel->setGeometry(given);
    const QByteArray longName = QFile::encodeName(m_dir.filePath(
        QStringLiteral("a sound whose name is far longer than any panel could show.wav")));
    QVERIFY(writeWav(QFile::decodeName(longName), 1));

    m_panel->play(longName);
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->mediaPlayer()->duration() > 0, 10000);
    QCoreApplication::processEvents();
    QCOMPARE(m_panel->geometry(), given);
    QCOMPARE(m_panel->minimumSize(), QSize(0, 0));

    if (size.height() < 200)
        return; // squeezed, the rows overlap; only the panel's own area is kept
    const QRect inside = m_panel->contentsRect();
    QList<QWidget*> rows = {m_panel->closeLabel(0), m_panel->nameLabel(), m_panel->controls(),
                            m_panel->closeLabel(1)};
    int below = inside.top();
    for (QWidget* row : rows) {
        QVERIFY2(row->isVisible(), qPrintable(row->objectName()));
        QVERIFY2(inside.contains(row->geometry()), qPrintable(row->objectName()));
        QVERIFY2(row->y() >= below, qPrintable(row->objectName()));
        below = row->geometry().bottom();
    }
    for (QWidget* control : m_panel->controls()->findChildren<QWidget*>()) {
        QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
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
    beneath->lower();
    m_panel->play(m_wav);
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->mediaPlayer()->position() > 0, 10000);

    const QImage shown = m_window->grab().toImage();
    int magenta = 0;
    const QRect area = m_panel->geometry();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            magenta += shown.pixelColor(x, y) == QColor(Qt::magenta);
    QCOMPARE(magenta, 0);
    // The check itself sees the colour where the panel is not.
    QCOMPARE(shown.pixelColor(area.right() + 2, area.top()), QColor(Qt::magenta));
}

QTEST_MAIN(TestMediaPanel)
#include "tst_media_panel.moc"

/*
 * Makes sound files for the tests and looks at the running process from inside. One half writes a
 * WAV file field by field, or runs ffmpeg where an encoder is needed, and reports failure as
 * false. The other half reads Linux's /proc/self, where descriptors appear as links and threads as
 * folders, to count open files and media threads. Nothing is kept between calls.
 */
#include "MediaFiles.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <cmath>
#include <unistd.h>

static QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

bool writeWav(const QString& path, int seconds, const MediaTags& tags)
{
    constexpr quint32 rate = 8000;
    const quint32 samples = rate * quint32(seconds);
    const quint32 dataBytes = samples * 2;
    // RIFF INFO: INAM the title, IART the artist, IPRD the album; each text ends with a zero
    // byte and takes an even number of bytes.
    QByteArray info;
    for (const auto& [id, text] :
         {std::pair{"INAM", tags.title}, {"IART", tags.artist}, {"IPRD", tags.album}}) {
        if (text.isEmpty())
            continue;
        QByteArray value = text.toUtf8() + '\0';
        // The stored size includes this padding: "A Tone" is 6 bytes, 7 with its zero, and is
        // written as 8.
        if (value.size() % 2)
            value += '\0';
        info += id + littleEndian32(quint32(value.size())) + value;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 list = info.isEmpty() ? 0 : 12 + quint32(info.size());
    out.writeRawData("RIFF", 4);
    // RIFF counts what follows this field: 4 bytes for WAVE, 24 for the format chunk and 8 for the
    // data header make 36. Five seconds without tags are 40000 samples or 80000 bytes, so 80036 is
    // written.
    out << quint32(36 + list + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2)
        << quint16(16);
    if (!info.isEmpty()) {
        out.writeRawData("LIST", 4);
        out << quint32(4 + info.size());
        out.writeRawData("INFO", 4);
        out.writeRawData(info.constData(), int(info.size()));
    }
    out.writeRawData("data", 4);
    out << dataBytes;
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(800 * std::sin(2 * M_PI * 440 * i / rate));
    return out.status() == QDataStream::Ok;
}

bool makeWithFfmpeg(const QString& path, const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                             QStringLiteral("error"), QStringLiteral("-nostdin"),
                             QStringLiteral("-y")} +
                     arguments + QStringList{path});
    // A program that could not start ends here too, as waitForFinished() then returns false.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0) {
        qWarning("ffmpeg (tools/setup.sh installs it) could not make %s: %s %s", qPrintable(path),
                 qPrintable(ffmpeg.errorString()), ffmpeg.readAll().constData());
        return false;
    }
    return true;
}

int openCount(const QByteArray& path)
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // System adds the links that lead to no path, such as those of sockets and pipes.
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        char target[4096];
        const ssize_t size =
            ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
        // readlink() writes no ending zero, so the view is bounded by `size`. The match is exact:
        // `path` must be absolute and free of links.
        if (size > 0 && QByteArrayView(target, size) == path)
            ++count;
    }
    return count;
}

int playingThreadCount()
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue; // it ended meanwhile
        const QByteArray name = comm.readAll().trimmed();
        count += name == "playback" || name.startsWith("mpv/");
    }
    return count;
}

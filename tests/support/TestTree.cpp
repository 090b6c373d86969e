#include "TestTree.h"

#include "FileAccessOverride.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

TestTree::TestTree() : TestTree(QString()) {}

TestTree::TestTree(const QString& base)
    : m_dir((base.isEmpty() ? QDir::tempPath() : base) + QLatin1Char('/') +
            QCoreApplication::applicationName() + QStringLiteral("-XXXXXX")),
      m_root(QFile::encodeName(m_dir.path()))
{
    // QTemporaryDir cannot remove names that are not UTF-8; the byte-wise removal below can.
    m_dir.setAutoRemove(false);
    // Readable by everyone, so a test can look at it without root's overrides.
    ::chmod(m_root.constData(), 0755);
}

TestTree::~TestTree()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_root.toStdString(), ignored);
}

static void makeParents(const QByteArray& path)
{
    for (qsizetype at = path.indexOf('/', 1); at > 0; at = path.indexOf('/', at + 1))
        ::mkdir(path.left(at).constData(), 0755);
}

void TestTree::folder(const QByteArray& relative)
{
    const QByteArray full = path(relative);
    makeParents(full);
    QVERIFY2(::mkdir(full.constData(), 0755) == 0 || errno == EEXIST, full.constData());
}

void TestTree::file(const QByteArray& relative, qint64 size)
{
    const QByteArray full = path(relative);
    makeParents(full);
    const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY2(fd >= 0, full.constData());
    QVERIFY(::ftruncate(fd, size) == 0);
    ::close(fd);
}

void TestTree::symlink(const QByteArray& relative, const QByteArray& target)
{
    const QByteArray full = path(relative);
    makeParents(full);
    QVERIFY2(::symlink(target.constData(), full.constData()) == 0, full.constData());
}

void runWithoutFileAccessOverride(const std::function<void()>& work)
{
    std::thread thread([&work] {
        const WithoutFileAccessOverride noOverride;
        work();
    });
    thread.join();
}

/*
 * Builds, describes and removes real folder trees through POSIX calls on byte paths. A TestTree
 * makes a fresh root when constructed and removes it with its contents when destroyed; its members
 * report failures through Qt Test, while the free building functions return false and leave the
 * check to the caller. Entries are examined with lstat, so a link inside a tree is described or
 * unlinked itself and its target is left alone.
 */
#include "TestTree.h"

#include "FileAccessOverride.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

TestTree::TestTree() : TestTree(QString()) {}

TestTree::TestTree(const QString& base)
{
    QByteArray pattern = QFile::encodeName(base.isEmpty() ? QDir::tempPath() : base) + '/' +
                         QFile::encodeName(QCoreApplication::applicationName()) + "-XXXXXX";
    // mkdtemp writes the final name over the X's in the buffer it is given, so `pattern` then
    // holds the real path. If it fails, m_root stays empty and the destructor removes nothing.
    if (::mkdtemp(pattern.data())) {
        m_root = pattern;
        // Readable by everyone, so a test can look at it without root's overrides.
        ::chmod(m_root.constData(), 0755);
    }
}

TestTree::~TestTree()
{
    if (!m_root.isEmpty())
        removeTree(m_root);
}

static void makeParents(const QByteArray& path)
{
    // The search starts at 1 to skip the leading slash, and the last component is left to the
    // caller: "/a/b/c" makes "/a" and "/a/b". A folder that exists already just makes mkdir fail,
    // which is ignored.
    for (qsizetype at = path.indexOf('/', 1); at > 0; at = path.indexOf('/', at + 1))
        ::mkdir(path.left(at).constData(), 0755);
}

void TestTree::folder(const QByteArray& relative)
{
    const QByteArray full = path(relative);
    makeParents(full);
    // EEXIST is accepted because an earlier entry may have made this folder as its parent.
    QVERIFY2(::mkdir(full.constData(), 0755) == 0 || errno == EEXIST, full.constData());
}

void TestTree::file(const QByteArray& relative, qint64 size)
{
    const QByteArray full = path(relative);
    makeParents(full);
    const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QVERIFY2(fd >= 0, full.constData());
    // Sets the length without writing data, so the content reads as zeros.
    QVERIFY(::ftruncate(fd, size) == 0);
    ::close(fd);
}

void TestTree::symlink(const QByteArray& relative, const QByteArray& target)
{
    const QByteArray full = path(relative);
    makeParents(full);
    QVERIFY2(makeLink(full, target), full.constData());
}

bool makeFolder(const QByteArray& path, mode_t mode)
{
    // The umask trims the mode given to mkdir but not the one given to chmod: under 022, 0777
    // would end up as 0755.
    return ::mkdir(path.constData(), 0700) == 0 && ::chmod(path.constData(), mode) == 0;
}

bool writeFile(const QByteArray& path, const QByteArray& content, mode_t mode)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // close comes first in the chain so that it also runs after a failed write.
    return ::close(fd) == 0 && written && ::chmod(path.constData(), mode) == 0;
}

bool makeLink(const QByteArray& path, const QByteArray& target)
{
    return ::symlink(target.constData(), path.constData()) == 0;
}

bool pathExists(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

QByteArray describeEntry(const QByteArray& path)
{
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0)
        return {};
    // Drops the file type and keeps the permission, set-id and sticky bits, in octal: 0100644
    // gives "644".
    const QByteArray mode = QByteArray::number(status.st_mode & 07777, 8);
    if (S_ISDIR(status.st_mode))
        return "folder " + mode;
    if (S_ISLNK(status.st_mode)) {
        QByteArray target(4096, '\0');
        // readlink adds no terminating zero; the length it returns cuts the buffer to the target.
        target.truncate(::readlink(path.constData(), target.data(), size_t(target.size())));
        return "link " + target;
    }
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    char buffer[65536];
    for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, got);
    if (fd >= 0)
        ::close(fd);
    return "file " + mode + ' ' + content;
}

QMap<QByteArray, QByteArray> describeTree(const QByteArray& root, const QByteArray& relative)
{
    QMap<QByteArray, QByteArray> entries;
    DIR* dir = ::opendir((relative.isEmpty() ? root : root + '/' + relative).constData());
    if (!dir)
        return entries;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // Keys are relative to `root`, so equal trees under different roots give equal maps.
        const QByteArray path = relative.isEmpty() ? name : relative + '/' + name;
        const QByteArray description = describeEntry(root + '/' + path);
        entries.insert(path, description);
        if (description.startsWith("folder "))
            entries.insert(describeTree(root, path));
    }
    ::closedir(dir);
    return entries;
}

bool buildTree(const QByteArray& root, const QList<TreeEntry>& entries)
{
    makeParents(root);
    if (!pathExists(root) && !makeFolder(root))
        return false;
    for (const TreeEntry& entry : entries) {
        const QByteArray path = root + '/' + entry.path;
        // Folders start as 0700 so that their entries can be created whatever their final mode. A
        // folder must be listed before what it holds, since no parents are made here.
        const bool made = entry.kind == 'd'   ? makeFolder(path, 0700)
                          : entry.kind == 'f' ? writeFile(path, entry.data, entry.mode)
                                              : makeLink(path, entry.data);
        if (!made)
            return false;
    }
    // Backwards, so inner folders get their mode before outer ones: with "a" already at 0000,
    // "a/b" could not be reached without root's overrides.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        if (entries[i].kind == 'd' &&
            ::chmod((root + '/' + entries[i].path).constData(), entries[i].mode) != 0)
            return false;
    }
    return true;
}

void removeTree(const QByteArray& path)
{
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0)
        return;
    // Links must leave here, because the chmod below would follow them.
    if (!S_ISDIR(status.st_mode)) {
        ::unlink(path.constData());
        return;
    }
    ::chmod(path.constData(), 0700);
    // Names are gathered and the folder closed before the recursion, so deep trees do not hold one
    // open folder per level.
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(path.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(dir);
    }
    for (const QByteArray& name : names)
        removeTree(path + '/' + name);
    ::rmdir(path.constData());
}

void runWithoutFileAccessOverride(const std::function<void()>& work)
{
    // The reduced capabilities end with this thread, leaving the caller's as they were. Joining
    // before returning keeps the captured reference valid.
    std::thread thread([&work] {
        const WithoutFileAccessOverride noOverride;
        work();
    });
    thread.join();
}

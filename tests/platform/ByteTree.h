#pragma once

// Test trees built and read with byte paths, so names that are not UTF-8 stay exact.

#include <QByteArray>
#include <QMap>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

inline bool makeFolder(const QByteArray& path, mode_t mode = 0755)
{
    return mkdir(path.constData(), 0700) == 0 && chmod(path.constData(), mode) == 0;
}

inline bool writeFile(const QByteArray& path, const QByteArray& content, mode_t mode = 0644)
{
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = write(fd, content.constData(), size_t(content.size())) == content.size();
    return close(fd) == 0 && written && chmod(path.constData(), mode) == 0;
}

inline bool makeLink(const QByteArray& path, const QByteArray& target)
{
    return symlink(target.constData(), path.constData()) == 0;
}

inline bool pathExists(const QByteArray& path)
{
    struct stat status {};
    return lstat(path.constData(), &status) == 0;
}

// One entry as "folder 755", "file 644 <content>", "link <target>", or empty when missing.
inline QByteArray describeEntry(const QByteArray& path)
{
    struct stat status {};
    if (lstat(path.constData(), &status) != 0)
        return {};
    const QByteArray mode = QByteArray::number(status.st_mode & 07777, 8);
    if (S_ISDIR(status.st_mode))
        return "folder " + mode;
    if (S_ISLNK(status.st_mode)) {
        QByteArray target(4096, '\0');
        target.truncate(readlink(path.constData(), target.data(), size_t(target.size())));
        return "link " + target;
    }
    QByteArray content;
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    char buffer[65536];
    for (ssize_t got; fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, got);
    if (fd >= 0)
        close(fd);
    return "file " + mode + ' ' + content;
}

// Every entry below `root` by its relative path, described as above. Two trees are copies of
// each other when their descriptions are equal.
inline QMap<QByteArray, QByteArray> describeTree(const QByteArray& root,
                                                 const QByteArray& relative = {})
{
    QMap<QByteArray, QByteArray> entries;
    DIR* dir = opendir((relative.isEmpty() ? root : root + '/' + relative).constData());
    if (!dir)
        return entries;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = relative.isEmpty() ? name : relative + '/' + name;
        const QByteArray description = describeEntry(root + '/' + path);
        entries.insert(path, description);
        if (description.startsWith("folder "))
            entries.insert(describeTree(root, path));
    }
    closedir(dir);
    return entries;
}

struct TreeEntry {
    QByteArray path;      // relative to the tree's root
    char kind;            // 'd' folder, 'f' file, 'l' link
    QByteArray data = {}; // a file's content or a link's target
    mode_t mode = 0755;
};

// Folders get their modes last, so that a read-only folder can still be filled.
inline bool buildTree(const QByteArray& root, const QList<TreeEntry>& entries)
{
    const qsizetype slash = root.lastIndexOf('/');
    if (slash > 0 && !pathExists(root.left(slash)) && !buildTree(root.left(slash), {}))
        return false;
    if (!pathExists(root) && !makeFolder(root))
        return false;
    for (const TreeEntry& entry : entries) {
        const QByteArray path = root + '/' + entry.path;
        const bool made = entry.kind == 'd'   ? makeFolder(path, 0700)
                          : entry.kind == 'f' ? writeFile(path, entry.data, entry.mode)
                                              : makeLink(path, entry.data);
        if (!made)
            return false;
    }
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        if (entries[i].kind == 'd' &&
            chmod((root + '/' + entries[i].path).constData(), entries[i].mode) != 0)
            return false;
    }
    return true;
}

// Removes a tree with byte paths; folders are opened up first so that locked ones go too.
inline void removeTree(const QByteArray& path)
{
    struct stat status {};
    if (lstat(path.constData(), &status) != 0)
        return;
    if (S_ISDIR(status.st_mode)) {
        chmod(path.constData(), 0700);
        QList<QByteArray> names;
        if (DIR* dir = opendir(path.constData())) {
            while (const dirent* entry = readdir(dir)) {
                const QByteArray name(entry->d_name);
                if (name != "." && name != "..")
                    names.append(name);
            }
            closedir(dir);
        }
        for (const QByteArray& name : names)
            removeTree(path + '/' + name);
        rmdir(path.constData());
    } else {
        unlink(path.constData());
    }
}

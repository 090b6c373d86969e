#pragma once

// Test trees built, read and removed with byte paths, so names that are not UTF-8 stay exact.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <sys/types.h>

// A folder tree in a new temporary folder, made from byte paths relative to its root and
// removed with everything in it, locked folders too.
class TestTree {
public:
    TestTree();
    // A tree inside `base`, for a test that needs a given file system.
    explicit TestTree(const QString& base);
    ~TestTree();
    TestTree(const TestTree&) = delete;
    TestTree& operator=(const TestTree&) = delete;

    bool isValid() const { return !m_root.isEmpty(); }
    QByteArray root() const { return m_root; }
    QByteArray path(const QByteArray& relative) const { return m_root + '/' + relative; }

    // Each makes the folders above it as needed.
    void folder(const QByteArray& relative);
    // A file of `size` bytes (sparse).
    void file(const QByteArray& relative, qint64 size = 0);
    void symlink(const QByteArray& relative, const QByteArray& target);

private:
    QByteArray m_root;
};

bool makeFolder(const QByteArray& path, mode_t mode = 0755);
bool writeFile(const QByteArray& path, const QByteArray& content, mode_t mode = 0644);
bool makeLink(const QByteArray& path, const QByteArray& target);
bool pathExists(const QByteArray& path);

// One entry as "folder 755", "file 644 <content>", "link <target>", or empty when missing.
QByteArray describeEntry(const QByteArray& path);

// Every entry below `root` by its relative path, described as above. Two trees are copies of
// each other when their descriptions are equal.
QMap<QByteArray, QByteArray> describeTree(const QByteArray& root, const QByteArray& relative = {});

struct TreeEntry {
    QByteArray path;      // relative to the tree's root
    char kind;            // 'd' folder, 'f' file, 'l' link
    QByteArray data = {}; // a file's content or a link's target
    mode_t mode = 0755;
};

// Makes `root` (and the folders above it) and the entries below it, in order. Folders get their
// modes last, so that a read-only folder can still be filled.
bool buildTree(const QByteArray& root, const QList<TreeEntry>& entries);

// Removes a tree with byte paths; folders are opened up first so that locked ones go too.
void removeTree(const QByteArray& path);

// Runs `work` on a thread without the capabilities that let root read or write past
// permission bits, so chmod takes effect for every user, root included.
void runWithoutFileAccessOverride(const std::function<void()>& work);

#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <functional>

// A folder tree in a temporary folder, made from byte paths relative to its root.
class TestTree {
public:
    TestTree();
    // A tree inside `base`, for a test that needs a given file system.
    explicit TestTree(const QString& base);
    ~TestTree();

    QByteArray root() const { return m_root; }
    QByteArray path(const QByteArray& relative) const { return m_root + '/' + relative; }

    void folder(const QByteArray& relative);
    // A file of `size` bytes (sparse), its folders made as needed.
    void file(const QByteArray& relative, qint64 size = 0);
    void symlink(const QByteArray& relative, const QByteArray& target);

private:
    QTemporaryDir m_dir;
    QByteArray m_root;
};

// Runs `work` on a thread without the capabilities that let root read or write past
// permission bits, so chmod takes effect for every user, root included.
void runWithoutFileAccessOverride(const std::function<void()>& work);

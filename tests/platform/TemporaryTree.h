#pragma once

#include "ByteTree.h"

#include <QDir>
#include <QFile>

#include <stdlib.h>

// A temporary folder removed with byte paths: QTemporaryDir leaves names behind that are not
// valid UTF-8.
class TemporaryTree {
public:
    TemporaryTree()
    {
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/tavrolin-platform-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TemporaryTree()
    {
        if (!m_path.isEmpty())
            removeTree(m_path);
    }
    TemporaryTree(const TemporaryTree&) = delete;
    TemporaryTree& operator=(const TemporaryTree&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    const QByteArray& path() const { return m_path; }

private:
    QByteArray m_path;
};

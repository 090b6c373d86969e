#pragma once

#include "CopyResult.h"
#include "FolderReader.h"
#include "FolderStack.h"
#include "FolderTreeCopy.h"
#include "ReplacingFile.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

using Level = FolderStack::Level;

inline constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
inline constexpr int kSource = 0;
inline constexpr int kTarget = 1;

inline bool outOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE;
}

// One run of a folder-tree copy: the folders on the way down, the counts and the failures.
// Its walk through the folders is in FolderTreeCopy.cpp, the copying of one item in
// CopyItems.cpp.
class CopyRun {
public:
    explicit CopyRun(const FolderTreeCopy& settings);

    CopyResult run();

private:
    enum class Target { Free, Merge, Replace, Declined, Failed };

    qint64 countBelow(int folderFd);
    void enter();
    void nextFolder();
    void leave();
    void copyItem(Level& level, const QByteArray& name);
    void copyFile(Level& level, const QByteArray& name, const struct stat& status);
    void copyLink(Level& level, const QByteArray& name, const struct stat& status);
    void placeCopiedFiles();
    bool openTargetFolder(int parentFd, const QByteArray& name, int sourceFd, Level& level);
    void finishFolder(Level& level);
    Target clearTarget(int folderFd, const QByteArray& name, bool forFolder);

    template <class Open> int openRetrying(const Open& open);
    QByteArray pathOf(int side, const QByteArray& name) const;
    void fail(int side, const QByteArray& name, const QString& error, qint64 notCopied = 1);
    void fail(int side, const QByteArray& name, int error, qint64 notCopied = 1)
    {
        fail(side, name, qt_error_string(error), notCopied);
    }
    void itemsDone(qint64 count);
    bool keepGoing();

    const FolderTreeCopy& m_settings;
    QByteArray m_source;      // without trailing slashes
    QByteArray m_destination; // without trailing slashes
    QByteArray m_name;        // of the copy in the destination
    FolderStack m_folders;
    FolderReader m_reader;
    std::optional<ReplaceAnswer> m_everyTime; // after "Yes to All" or "No to All"
    struct CopiedFile {
        std::unique_ptr<ReplacingFile> file; // complete, not yet synced nor in place
        QByteArray name;
    };
    std::vector<CopiedFile> m_copied; // in the top folder
    qint64 m_copiedBytes = 0;
    qint64 m_done = 0;
    qint64 m_total = 0;
    qint64 m_counted = 0;
    bool m_cancelled = false;
    CopyResult m_result;
};

template <class Open> int CopyRun::openRetrying(const Open& open)
{
    const int fd = open();
    // Out of descriptors: those kept for later are given up, and opened again when needed.
    if (fd < 0 && outOfDescriptors(errno) && m_folders.releaseKept())
        return open();
    return fd;
}

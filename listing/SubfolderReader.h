#pragma once

#include "FolderReader.h"

#include <QByteArray>

#include <atomic>
#include <vector>

// What is known of a folder's own sub-folders before it is read.
enum class SubfolderHint { Unknown, Some, None };

struct Subfolder {
    QByteArray name; // the file system's bytes
    SubfolderHint hint = SubfolderHint::Unknown;
};

// Where the folder box gets a folder's sub-folders from.
class SubfolderSource {
public:
    virtual ~SubfolderSource() = default;
    // Appends the sub-folders of `folder` in enumeration order. False when the folder could not
    // be read to its end, or `abort` was set meanwhile; what was read before is kept.
    virtual bool read(const QByteArray& folder, std::vector<Subfolder>& subfolders,
                      const std::atomic<bool>& abort) = 0;
};

// Reads sub-folders with the walk's FolderReader, so entry types follow the walk's rule (a
// symbolic link is not a folder). Where the file system keeps a folder's link count at 2 plus
// its sub-folders, each sub-folder's own count tells whether it has sub-folders, without reading
// it. One reader serves one thread.
class SubfolderReader final : public SubfolderSource {
public:
    bool read(const QByteArray& folder, std::vector<Subfolder>& subfolders,
              const std::atomic<bool>& abort) override;

private:
    FolderReader m_reader;
};

// Whether folders on a file system of this type (statfs f_type) have a link count of 2 plus
// their sub-folders: ext2/3/4, xfs and tmpfs do; btrfs (always 1), overlay and network file
// systems do not, or not reliably.
bool linkCountCountsSubfolders(long fileSystemType);

// The hint that a folder's link count gives on such a file system. ext4 sets the count to 1
// once a folder has more sub-folders than a count can hold, so only 2 and above say anything.
SubfolderHint hintFromLinkCount(unsigned long links);

/*
 * Lists a folder's sub-folders in one pass and, where link counts can be relied on, adds a hint
 * whether each has sub-folders itself. The file system type is checked once on the open folder,
 * then each sub-folder's link count is turned into its hint.
 */
#include "SubfolderReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr long kExtMagic = 0xEF53; // ext2, ext3 and ext4 share it
constexpr long kXfsMagic = 0x58465342;
constexpr long kTmpfsMagic = 0x01021994;

} // namespace

bool linkCountCountsSubfolders(long fileSystemType)
{
    return fileSystemType == kExtMagic || fileSystemType == kXfsMagic ||
           fileSystemType == kTmpfsMagic;
}

SubfolderHint hintFromLinkCount(unsigned long links)
{
    // The entry in the parent and the folder's own "." make 2, and each sub-folder's ".." adds
    // one: three sub-folders give 5, so Some.
    if (links == 2)
        return SubfolderHint::None;
    return links > 2 ? SubfolderHint::Some : SubfolderHint::Unknown;
}

bool SubfolderReader::read(const QByteArray& folder, std::vector<Subfolder>& subfolders,
                           const std::atomic<bool>& abort)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct statfs fileSystem {};
    struct stat self {};
    // If this ends up false, the names are still listed, with their hints left Unknown. self is
    // filled whenever it is true, which the device comparison below relies on.
    const bool countsTell = ::fstatfs(fd, &fileSystem) == 0 &&
                            linkCountCountsSubfolders(long(fileSystem.f_type)) &&
                            ::fstat(fd, &self) == 0;
    const bool complete = m_reader.forEach(
        fd,
        [&](const char* name, std::size_t length, unsigned char type) {
            if (!FolderReader::isFolder(fd, name, type))
                return;
            Subfolder subfolder{QByteArray(name, qsizetype(length)), SubfolderHint::Unknown};
            struct stat status {};
            // A folder on another device is a mount point: its count follows other rules.
            if (countsTell && ::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                status.st_dev == self.st_dev)
                subfolder.hint = hintFromLinkCount(status.st_nlink);
            subfolders.push_back(std::move(subfolder));
        },
        &abort);
    ::close(fd);
    return complete;
}

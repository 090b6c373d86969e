/*
 * Opens subfolders relative to an open parent, reads raw directory entries in chunks, and tells
 * folders from other items.
 */
#include "FolderReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

int FolderReader::openSubfolder(int parentFd, const char* name)
{
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

long FolderReader::readChunk(int fd)
{
    return ::syscall(SYS_getdents64, fd, m_buffer.data(), m_buffer.size());
}

bool FolderReader::isFolder(int fd, const char* name, unsigned char type)
{
    struct stat status {};
    bool statted = false;
    return isFolder(fd, name, type, status, statted);
}

bool FolderReader::isFolder(int fd, const char* name, unsigned char type, struct stat& status,
                            bool& statted)
{
    // A known type saves the stat call and leaves `status` and `statted` untouched, so `status`
    // may be used only when `statted` is true, and the caller must start that as false.
    if (type != DT_UNKNOWN)
        return type == DT_DIR;
    statted = ::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
    return statted && S_ISDIR(status.st_mode);
}

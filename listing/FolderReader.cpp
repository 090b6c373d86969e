/*
 * Opens a folder relative to its parent's descriptor and reads its raw entries a buffer at a time.
 */
#include "FolderReader.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

int FolderReader::openSubfolder(int parentFd, const char* name)
{
    // Opening a symbolic link fails here instead of following it.
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

long FolderReader::readChunk(int fd)
{
    return ::syscall(SYS_getdents64, fd, m_buffer.data(), m_buffer.size());
}

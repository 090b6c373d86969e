#include "FileData.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

// Large enough to keep the kernel busy, small enough for a cancel to be heard at once.
static constexpr qint64 kPiece = 1024 * 1024;
static constexpr std::size_t kBufferSize = 1024 * 1024;

bool cloneFileData(int from, int to)
{
    return ::ioctl(to, FICLONE, from) == 0;
}

namespace {

class ExtentCopier {
public:
    ExtentCopier(int from, int to) : m_from(from), m_to(to) {}

    // Copies [at, at + length); 0 or an errno.
    int copy(off_t at, qint64 length)
    {
        if (m_inKernel) {
            off_t in = at, out = at;
            const ssize_t done = ::copy_file_range(m_from, &in, m_to, &out, std::size_t(length), 0);
            if (done > 0) {
                m_copied = done;
                return 0;
            }
            if (done == 0) {
                m_copied = 0; // the file ended early: it shrank meanwhile
                return 0;
            }
            if (errno == EINTR)
                return copy(at, length);
            // Across file systems, or where the kernel cannot: through a buffer from here on.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                return errno;
            m_inKernel = false;
        }
        return copyThroughBuffer(at, length);
    }

    // What the last copy() moved; 0 when the source had ended.
    qint64 copied() const { return m_copied; }

private:
    int copyThroughBuffer(off_t at, qint64 length)
    {
        m_buffer.resize(kBufferSize);
        const std::size_t wanted = std::size_t(std::min<qint64>(length, qint64(m_buffer.size())));
        ssize_t got;
        do
            got = ::pread(m_from, m_buffer.data(), wanted, at);
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return errno;
        for (ssize_t put = 0; put < got;) {
            const ssize_t written =
                ::pwrite(m_to, m_buffer.data() + put, std::size_t(got - put), at + put);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return errno;
            put += written;
        }
        m_copied = got;
        return 0;
    }

    int m_from;
    int m_to;
    bool m_inKernel = true;
    qint64 m_copied = 0;
    std::vector<char> m_buffer;
};

} // namespace

int copyFileData(int from, int to, qint64 size, const std::function<bool(qint64)>& progress)
{
    ExtentCopier copier(from, to);
    for (off_t at = 0; at < size;) {
        off_t data = ::lseek(from, at, SEEK_DATA);
        off_t hole = size;
        if (data >= 0) {
            hole = ::lseek(from, data, SEEK_HOLE);
            if (hole < 0)
                hole = size;
        } else if (errno == ENXIO) {
            break; // only a hole is left
        } else if (errno == EINVAL) {
            data = at; // a file system that cannot tell: everything is data
        } else {
            return errno;
        }
        hole = std::min<off_t>(hole, size);
        for (at = data; at < hole;) {
            if (const int error = copier.copy(at, std::min<qint64>(hole - at, kPiece)))
                return error;
            if (copier.copied() == 0) {
                hole = at; // shorter than it was: what is left is not there to copy
                size = at;
                break;
            }
            at += off_t(copier.copied());
            // A complete copy is never thrown away: no cancel after the last piece.
            if (at < size && progress && !progress(at))
                return ECANCELED;
        }
        at = std::max(at, hole);
    }
    // The length, which also makes a hole that ends the file.
    if (::ftruncate(to, size) != 0)
        return errno;
    return 0;
}

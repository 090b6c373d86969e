#pragma once

// A file system served over /dev/fuse, without libfuse, that answers the kernel's first request
// (INIT) and then nothing more: like a network server that stopped answering, every request on
// it (stat, statfs, open, a folder read) waits for as long as the server lives.

#include <QByteArray>

#include <linux/fuse.h>

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/mount.h>
#include <unistd.h>

class SilentFuseMount {
public:
    // Mounts on `folder`; `error` says why not when that fails.
    explicit SilentFuseMount(const QByteArray& folder)
    {
        m_fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (m_fd < 0) {
            fail("opening /dev/fuse");
            return;
        }
        const QByteArray options = "fd=" + QByteArray::number(m_fd) +
                                   ",rootmode=40000,user_id=" + QByteArray::number(getuid()) +
                                   ",group_id=" + QByteArray::number(getgid());
        if (::mount("tavrolin-silent", folder.constData(), "fuse.tavrolin-silent",
                    MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            fail("mounting a FUSE file system");
            return;
        }
        m_mounted = answerInit();
    }
    ~SilentFuseMount()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SilentFuseMount(const SilentFuseMount&) = delete;
    SilentFuseMount& operator=(const SilentFuseMount&) = delete;

    bool mounted() const { return m_mounted; }
    QByteArray error;
    int errorNumber = 0;

private:
    // The kernel queues INIT while mounting: it is there to be read at once.
    bool answerInit()
    {
        alignas(8) char request[FUSE_MIN_READ_BUFFER];
        const ssize_t got = ::read(m_fd, request, sizeof request);
        fuse_in_header header{};
        if (got < ssize_t(sizeof header)) {
            fail("reading the FUSE INIT request");
            return false;
        }
        memcpy(&header, request, sizeof header);
        if (header.opcode != FUSE_INIT) {
            error = "the first FUSE request was not INIT";
            return false;
        }
        struct {
            fuse_out_header header;
            fuse_init_out init;
        } reply{};
        reply.header.len = sizeof reply;
        reply.header.unique = header.unique;
        reply.init.major = FUSE_KERNEL_VERSION;
        reply.init.minor = FUSE_KERNEL_MINOR_VERSION;
        reply.init.max_write = 4096;
        if (::write(m_fd, &reply, sizeof reply) != ssize_t(sizeof reply)) {
            fail("answering the FUSE INIT request");
            return false;
        }
        return true;
    }
    void fail(const char* step)
    {
        errorNumber = errno;
        error = QByteArray(step) + ": " + strerror(errorNumber);
    }

    int m_fd = -1;
    bool m_mounted = false;
};

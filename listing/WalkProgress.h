#pragma once

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <mutex>

// What a running walk has read so far, for a display on another thread: the readers count as
// they read (ahead of what is listed in order), and the walk names the folder it has been
// waiting for when that takes over a second (a huge folder, or a mount that does not answer).
class WalkProgress {
public:
    std::atomic<std::int64_t> foldersRead{0};
    std::atomic<std::int64_t> filesRead{0};

    QByteArray slowFolder() const
    {
        std::lock_guard lock(m_mutex);
        return m_slowFolder;
    }
    void setSlowFolder(QByteArray path)
    {
        std::lock_guard lock(m_mutex);
        m_slowFolder = std::move(path);
    }

private:
    mutable std::mutex m_mutex;
    QByteArray m_slowFolder;
};

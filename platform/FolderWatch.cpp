/*
 * Wraps one non-blocking inotify descriptor: add() and remove() change its watches, and takeNews()
 * drains it and sorts the events into changed, ended and lost. When inotify could not be started,
 * m_fd is -1: add() returns -1, remove() does nothing and the news stays empty.
 */
#include "FolderWatch.h"

#include <algorithm>

#include <sys/inotify.h>
#include <unistd.h>

FolderWatch::FolderWatch() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatch::~FolderWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FolderWatch::add(const QByteArray& folder) const
{
    if (m_fd < 0)
        return -1;
    // Only sub-folders count (takeNews keeps the events on folders): a file made in a folder
    // changes no folder box.
    constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                      IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
    // A folder that is already watched gets the same number again, so one remove() ends the watch
    // for everyone who added it.
    return ::inotify_add_watch(m_fd, folder.constData(), kEvents);
}

void FolderWatch::remove(int watch) const
{
    if (m_fd >= 0 && watch >= 0)
        ::inotify_rm_watch(m_fd, watch);
}

FolderWatch::News FolderWatch::takeNews() const
{
    News news;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t got = m_fd < 0 ? -1 : ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: `len` counts the name and its padding after the fixed part.
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW)
                news.lost = true;
            else if (event->mask & IN_IGNORED)
                news.gone.push_back(event->wd);
            else if (event->mask & IN_ISDIR)
                news.changed.push_back(event->wd);
        }
    }
    for (std::vector<int>* list : {&news.changed, &news.gone}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    return news;
}

#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <thread>

class ReplacingFile;

// Gets a file that is being written onto the disk while it grows: a thread of its own starts the
// write-back every few megabytes, and syncs and closes the file once it is complete. The disk
// then works while the rest is laid out and written, and the sync at the end has little left.
class FileSyncer {
public:
    explicit FileSyncer(ReplacingFile& file);
    // Waits for the thread; a file never completed is left as it is, unsynced.
    ~FileSyncer();
    FileSyncer(const FileSyncer&) = delete;
    FileSyncer& operator=(const FileSyncer&) = delete;

    // `bytes` more were written.
    void wrote(qsizetype bytes);
    // Nothing more will be written: the file is finished (ReplacingFile::finish) on the thread.
    void complete();

private:
    void run();

    ReplacingFile& m_file;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    qint64 m_written = 0;
    bool m_complete = false;
    bool m_ended = false;
    std::jthread m_thread; // last: it starts once the rest is ready
};

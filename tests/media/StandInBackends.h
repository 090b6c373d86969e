#pragma once

// Back ends the tests put in the library's place.

#include "MediaBackend.h"

#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <unistd.h>

// A library that never comes back from opening a file, until the test lets it go.
class BlockingBackend final : public MediaBackend {
public:
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false;  // open() was called
        bool released = false; // open() may return
        int alive = 0;         // back ends not yet destroyed

        void release()
        {
            const std::lock_guard hold(lock);
            released = true;
            changed.notify_all();
        }
        bool hasEntered()
        {
            const std::lock_guard hold(lock);
            return entered;
        }
        int living()
        {
            const std::lock_guard hold(lock);
            return alive;
        }
    };

    explicit BlockingBackend(std::shared_ptr<Gate> gate) : m_gate(std::move(gate))
    {
        const std::lock_guard hold(m_gate->lock);
        ++m_gate->alive;
    }
    ~BlockingBackend() override
    {
        const std::lock_guard hold(m_gate->lock);
        --m_gate->alive;
    }

    void open(int fd) override
    {
        ::close(fd);
        std::unique_lock hold(m_gate->lock);
        m_gate->entered = true;
        m_gate->changed.notify_all();
        m_gate->changed.wait(hold, [this] { return m_gate->released; });
    }
    void serve() override {}
    void setPaused(bool) override {}
    void seek(qint64) override {}
    void setVolume(double) override {}
    void setPictureSize(QSize) override {}

private:
    std::shared_ptr<Gate> m_gate;
};

// A library that records what it is asked, in order ("open", "volume 0.5", "seek 1500",
// "pause", "play", "destroyed"), and lets the test report in its name.
class RecordingBackend final : public MediaBackend {
public:
    struct Record {
        std::mutex lock;
        QStringList calls;
        MediaListener* listener = nullptr; // while the back end lives

        QStringList taken()
        {
            const std::lock_guard hold(lock);
            return calls;
        }
        // Reports through the living back end's listener; false when there is none.
        template <typename Report> bool report(Report report)
        {
            const std::lock_guard hold(lock);
            if (!listener)
                return false;
            report(*listener);
            return true;
        }
    };

    RecordingBackend(MediaListener& listener, std::shared_ptr<Record> record)
        : m_record(std::move(record)), m_listener(&listener)
    {
        const std::lock_guard hold(m_record->lock);
        m_record->listener = &listener;
    }
    ~RecordingBackend() override
    {
        const std::lock_guard hold(m_record->lock);
        // A later file's back end may already report through the record.
        if (m_record->listener == m_listener)
            m_record->listener = nullptr;
        m_record->calls << QStringLiteral("destroyed");
    }

    void open(int fd) override
    {
        ::close(fd);
        add(QStringLiteral("open"));
    }
    void serve() override {}
    void setPaused(bool paused) override
    {
        add(paused ? QStringLiteral("pause") : QStringLiteral("play"));
    }
    void seek(qint64 milliseconds) override
    {
        add(QStringLiteral("seek ") + QString::number(milliseconds));
    }
    void setVolume(double linear) override
    {
        add(QStringLiteral("volume ") + QString::number(linear));
    }
    void setPictureSize(QSize) override {}

private:
    void add(const QString& call)
    {
        const std::lock_guard hold(m_record->lock);
        m_record->calls << call;
    }

    std::shared_ptr<Record> m_record;
    MediaListener* m_listener;
};

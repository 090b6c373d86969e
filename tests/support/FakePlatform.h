#pragma once

#include "Clock.h"
#include "RecordingShell.h"
#include "Rights.h"
#include "ScriptedDialogs.h"
#include "Services.h"
#include "Volumes.h"

#include <QSet>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// Mounts what `volumes` holds. Every root answers the lister as set here (listable unless said
// otherwise); a hanging root answers only once it is let go, or after a minute, so that a test
// whose caller waits on it fails (timedOut) rather than hangs. A question that hangs keeps what
// it needs alive, so the fake may go first; going, it lets every question go.
class FakeVolumes final : public Volumes {
public:
    ~FakeVolumes() override { letGo(); }

    QList<Volume> volumes; // on the test's thread only

    void setListable(const QByteArray& rootPath, bool listable)
    {
        const std::lock_guard lock(m_answers->mutex);
        if (listable)
            m_answers->notListable.remove(rootPath);
        else
            m_answers->notListable.insert(rootPath);
    }
    void setHanging(const QByteArray& rootPath)
    {
        const std::lock_guard lock(m_answers->mutex);
        m_answers->hanging.insert(rootPath);
    }
    void letGo()
    {
        const std::lock_guard lock(m_answers->mutex);
        m_answers->hanging.clear();
        m_answers->changed.notify_all();
    }
    // How many questions are waiting now.
    int hangingQuestions() const
    {
        const std::lock_guard lock(m_answers->mutex);
        return m_answers->waiting;
    }
    bool timedOut() const
    {
        const std::lock_guard lock(m_answers->mutex);
        return m_answers->timedOut;
    }

    QList<Volume> mounted() const override { return volumes; }
    RootLister rootLister() const override
    {
        return [answers = m_answers](const QByteArray& rootPath) {
            std::unique_lock lock(answers->mutex);
            ++answers->waiting;
            if (!answers->changed.wait_for(lock, std::chrono::minutes(1),
                                           [&] { return !answers->hanging.contains(rootPath); }))
                answers->timedOut = true;
            --answers->waiting;
            return !answers->notListable.contains(rootPath);
        };
    }

private:
    struct Answers {
        std::mutex mutex;
        std::condition_variable changed;
        QSet<QByteArray> notListable;
        QSet<QByteArray> hanging;
        int waiting = 0;
        bool timedOut = false;
    };
    std::shared_ptr<Answers> m_answers = std::make_shared<Answers>();
};

// Advances by `step` on every reading, from `next`.
class FakeClock final : public Clock {
public:
    mutable quint32 next = 1000;
    quint32 step = 0;
    quint32 tickCount() const override
    {
        const quint32 now = next;
        next += step;
        return now;
    }
};

class FakeRights final : public Rights {
public:
    bool administrator = false;
    bool isAdministrator() const override { return administrator; }
};

// One set of stand-ins for everything a window asks of its platform.
struct FakePlatform {
    ScriptedDialogs dialogs;
    RecordingShell shell;
    FakeVolumes volumes;
    FakeClock clock;
    FakeRights rights;

    Services services() { return {dialogs, shell, volumes, clock, rights}; }
};

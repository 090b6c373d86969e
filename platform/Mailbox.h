#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

// Lets threads that are never joined (they may wait for ever on a dead mount) hand results back
// to one object's thread. A thread keeps a Sender for as long as it runs; what it posts runs on
// the owner's thread, and nothing posted runs once the mailbox, or its owner, is gone.
class Mailbox {
    struct Shared {
        std::mutex mutex;
        QObject* owner = nullptr; // null once the mailbox is gone
    };

public:
    class Sender {
    public:
        // Runs `reply` on the owner's thread, unless the owner is gone by then. From any thread.
        void post(std::function<void()> reply) const
        {
            const std::lock_guard lock(m_shared->mutex);
            // Posted while the owner is known to be alive; an owner that goes drops it.
            if (m_shared->owner)
                QMetaObject::invokeMethod(m_shared->owner, std::move(reply), Qt::QueuedConnection);
        }

    private:
        friend class Mailbox;
        explicit Sender(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
        std::shared_ptr<Shared> m_shared;
    };

    // A member of `owner` (or held by it), so that it goes no later than the owner.
    explicit Mailbox(QObject* owner) : m_shared(std::make_shared<Shared>())
    {
        m_shared->owner = owner;
    }
    ~Mailbox()
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
    }
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    Sender sender() const { return Sender(m_shared); }

private:
    std::shared_ptr<Shared> m_shared;
};

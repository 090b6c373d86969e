#pragma once

#include <atomic>
#include <thread>

// A lock that spins, then yields, and never sleeps in the kernel. The reader pool's lock is held
// for well under a microsecond at a time by many threads; a mutex that puts waiters to sleep and
// wakes them through the kernel cost more than the reading (measured: twice the walk's time on
// 16 threads). Yielding after a short spin lets a holder that was preempted run again.
class SpinningMutex {
public:
    void lock()
    {
        for (int spins = 0; m_locked.exchange(true, std::memory_order_acquire);) {
            while (m_locked.load(std::memory_order_relaxed)) {
                if (++spins < 100)
                    pause();
                else
                    std::this_thread::yield();
            }
        }
    }
    bool try_lock() { return !m_locked.exchange(true, std::memory_order_acquire); }
    void unlock() { m_locked.store(false, std::memory_order_release); }

    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

private:
    std::atomic_bool m_locked{false};
};

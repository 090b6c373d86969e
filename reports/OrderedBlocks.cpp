#include "OrderedBlocks.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kNoBlock = std::numeric_limits<std::size_t>::max();

struct Slot {
    QByteArray bytes;
    std::atomic<std::size_t> made{kNoBlock}; // the block `bytes` holds, once it is complete
};

} // namespace

bool makeInOrder(std::size_t count, int threads, std::size_t window,
                 const std::function<void(std::size_t, QByteArray&)>& make,
                 const std::function<bool(std::size_t, const QByteArray&)>& take)
{
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    window = std::max<std::size_t>(window, 1);
    // Block b is made in slot b % window, which is free once block b - window has been taken.
    // Claiming, handing over and freeing are single atomic steps, so no thread waits on another
    // for more than the block it needs: a lock and a shared wake-up cost more than a block here.
    std::vector<Slot> ring(window);
    std::atomic<std::size_t> next{0};  // the first block nobody has claimed
    std::atomic<std::size_t> taken{0}; // blocks handed to `take`; count + 1 once stopped
    const std::size_t stopped = count + 1;

    auto makeOne = [&](std::size_t block) {
        Slot& slot = ring[block % window];
        make(block, slot.bytes);
        slot.made.store(block, std::memory_order_release);
        slot.made.notify_all();
    };
    auto helper = [&] {
        for (std::size_t block; (block = next.fetch_add(1)) < count;) {
            for (std::size_t now = taken.load(); block >= now + window; now = taken.load())
                taken.wait(now);
            if (taken.load() == stopped)
                return;
            makeOne(block);
        }
    };

    std::vector<std::jthread> helpers;
    const std::size_t helperCount = std::min<std::size_t>(std::size_t(threads) - 1, count);
    helpers.reserve(helperCount);
    for (std::size_t i = 0; i < helperCount; ++i)
        helpers.emplace_back(helper);

    bool finished = true;
    for (std::size_t block = 0; block < count; ++block) {
        std::size_t unclaimed = block;
        if (next.compare_exchange_strong(unclaimed, block + 1))
            makeOne(block);
        Slot& slot = ring[block % window];
        for (std::size_t made = slot.made.load(std::memory_order_acquire); made != block;
             made = slot.made.load(std::memory_order_acquire))
            slot.made.wait(made);
        finished = take(block, slot.bytes);
        slot.bytes.resize(0); // keeps its capacity for the next block
        taken.store(finished ? block + 1 : stopped);
        taken.notify_all();
        if (!finished)
            break;
    }
    return finished;
}

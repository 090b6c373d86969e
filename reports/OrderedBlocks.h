#pragma once

#include <QByteArray>

#include <cstddef>
#include <functional>

// Makes blocks 0 .. count - 1 of bytes on up to `threads` threads (0: every hardware thread) and
// hands each to `take` on the calling thread, in order, while the blocks after it are being made.
// At most `window` blocks are held at once, so memory stays bounded however many there are; the
// calling thread makes a block itself when nobody else has taken it. `make` receives an empty
// buffer that may keep the capacity of an earlier block. `take` returning false stops the work:
// no later block is handed over, and the result is false.
bool makeInOrder(std::size_t count, int threads, std::size_t window,
                 const std::function<void(std::size_t block, QByteArray& bytes)>& make,
                 const std::function<bool(std::size_t block, const QByteArray& bytes)>& take);

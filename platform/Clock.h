#pragma once

#include <QtGlobal>

// Millisecond tick count, unsigned 32-bit; take differences of two readings modulo 2^32.
class Clock {
public:
    virtual ~Clock() = default;
    virtual quint32 tickCount() const = 0;
};

inline quint32 ticksBetween(quint32 start, quint32 end)
{
    return end - start; // unsigned arithmetic wraps modulo 2^32
}

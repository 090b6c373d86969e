#pragma once

#include "Clock.h"

// The monotonic clock in milliseconds, cut to 32 bits: it never jumps when the wall clock is set.
class SystemClock final : public Clock {
public:
    quint32 tickCount() const override;
};

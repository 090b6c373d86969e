#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The entry number typed into a go-to box: the nearest whole number, halves to the even
// neighbour (2.5 gives 2, 3.5 gives 4). Nothing for a text that is no number in the C locale's
// form, blanks around it allowed, or whose whole number does not fit 32 bits.
std::optional<std::int32_t> goToNumber(const QString& text);

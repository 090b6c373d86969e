#include "GoToNumber.h"

#include <cmath>
#include <limits>

std::optional<std::int32_t> goToNumber(const QString& text)
{
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(value))
        return std::nullopt;
    // Rounds halves to even in the default rounding mode, which nothing here changes.
    const double whole = std::nearbyint(value);
    if (whole < double(std::numeric_limits<std::int32_t>::min()) ||
        whole > double(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return std::int32_t(whole);
}

#pragma once

#include <QString>
#include <QtGlobal>

// Milliseconds as seconds in the shortest decimal form, with the locale's decimal separator and
// no thousands separators: 1234 → "1.234", 20 → "0.02", 3000 → "3", 0 → "0".
QString secondsText(quint32 milliseconds);

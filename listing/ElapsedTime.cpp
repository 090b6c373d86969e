/*
 * Splits milliseconds by integer arithmetic, so nothing is rounded.
 */
#include "ElapsedTime.h"

#include <QLocale>

QString secondsText(quint32 milliseconds)
{
    QString text = QString::number(milliseconds / 1000);
    quint32 fraction = milliseconds % 1000;
    if (fraction == 0)
        return text;
    int digits = 3;
    // Ends because the fraction is not zero: 20 becomes 2 with two digits, padded to "02".
    while (fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    return text + QLocale().decimalPoint() + QString::number(fraction).rightJustified(digits, u'0');
}

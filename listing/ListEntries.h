#pragma once

#include <QByteArray>

// What one list control shows: a count and the bytes of each entry, by 0-based position.
class ListEntries {
public:
    virtual ~ListEntries() = default;
    virtual qsizetype count() const = 0;
    virtual QByteArray at(qsizetype i) const = 0;
};

#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// What one list control shows: a count and the bytes of each entry, by 0-based position.
class ListEntries {
public:
    virtual ~ListEntries() = default;
    virtual qsizetype count() const = 0;
    virtual QByteArray at(qsizetype i) const = 0;
    // Calls `each` with entries [begin, end) in order, each valid during its call only: for a run
    // of entries, cheaper than at() for each where a list can share the work between entries.
    virtual void forEach(qsizetype begin, qsizetype end,
                         const std::function<void(QByteArrayView)>& each) const
    {
        for (qsizetype i = begin; i < end; ++i)
            each(at(i));
    }
};

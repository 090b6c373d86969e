#pragma once

#include "ListEntries.h"

// The entries of `texts` at the positions of `positions`: one entry for each entry of
// `positions`, holding the entry of `texts` at the same position, or the empty text where
// `texts` is shorter.
class ParallelEntries final : public ListEntries {
public:
    ParallelEntries(const ListEntries& positions, const ListEntries& texts)
        : m_positions(positions), m_texts(texts)
    {
    }

    qsizetype count() const override { return m_positions.count(); }
    QByteArray at(qsizetype i) const override
    {
        return i < m_texts.count() ? m_texts.at(i) : QByteArray();
    }

private:
    const ListEntries& m_positions;
    const ListEntries& m_texts;
};

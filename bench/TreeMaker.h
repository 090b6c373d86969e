#pragma once

#include <QByteArray>

#include <cstdint>

struct TreeShape {
    std::int64_t folders = 100000;
    std::int64_t files = 1000000;
    int maxDepth = 30;
    std::uint64_t seed = 1;
};

// Makes a deterministic tree of folders and sparse files below `target` (which must not exist):
// the same shape always gives the same names, nesting and sizes. Returns the total file bytes.
std::uint64_t makeTree(const QByteArray& target, const TreeShape& shape);

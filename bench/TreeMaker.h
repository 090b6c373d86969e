#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The tree shapes the benchmarks walk. Each is made by its own deterministic generator: the
// same shape and scale always give the same names, nesting and file sizes.
enum class TreeShape {
    Even,      // 100,000 folders, 1,000,000 files spread evenly, at most 30 deep
    Skewed,    // shaped like a real disk: one folder with 5% of the files, most folders 8 to 16
               // deep, chains to 30, long names in several scripts, a few that are not UTF-8
    OneFolder, // one folder of 1,000,000 files
    Chain,     // a chain 3,000 folders deep with 10 files on every level
    Siblings,  // 100,000 sibling folders of 10 files each
};

struct TreeShapeInfo {
    TreeShape shape;
    const char* name; // also the name of its folder below the benchmark's folder
    const char* description;
};

const std::vector<TreeShapeInfo>& treeShapes();
std::optional<TreeShape> treeShapeNamed(std::string_view name);

struct TreeCounts {
    std::int64_t folders = 0; // below the start folder
    std::int64_t files = 0;
    std::uint64_t bytes = 0; // sizes of the (sparse) files
};

// Makes `shape` below `target`, which must not exist. `scale` multiplies every count (1 is the
// full size; 0.01 makes a quick tree of the same shape). Throws std::runtime_error when a
// folder or file cannot be made.
TreeCounts makeTree(const QByteArray& target, TreeShape shape, double scale = 1);

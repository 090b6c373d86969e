#pragma once

#include <QByteArray>

#include <functional>

// The exit status of a child whose body could not set itself up (see inChild).
constexpr int kChildRefused = 3;

// What a child process handed back.
struct ChildResult {
    QByteArray report;  // what its body returned
    QByteArray failure; // empty when it ended normally, else how it ended
    bool refused = false;
};

// Runs `body` in a child process made by fork() and hands back what it returned. `refused` says
// that the child could not set itself up (`body` then exits with kChildRefused). Whatever the
// child changes of its process (limits, mounts, ids) is gone with it.
ChildResult inChild(const std::function<QByteArray()>& body);

#pragma once

#include <QByteArray>

#include <functional>
#include <sys/types.h>

// What a child process handed back.
struct ChildResult {
    QByteArray report;  // what its body returned
    QByteArray failure; // empty when it ended normally, else why it did not
};

// How a child sets itself up before its body runs.
enum class ChildSetup {
    Plain,
    // A user namespace of its own, in which its user and group ids stand for themselves, and a
    // mount namespace in which every mount is private: it may mount a tmpfs or bind-mount a
    // folder without privileges, and nothing it mounts is seen outside.
    PrivateMounts,
    // PrivateMounts, with secondGroup() mapped too, so that it may give a file a group other
    // than its own. For an ordinary user that takes newgidmap (package uidmap) and a range of
    // the user's in /etc/subgid.
    PrivateMountsAndSecondGroup,
    // A user namespace of its own in which it is root (its user and group ids mapped to 0),
    // with secondUser() mapped too, so that it may take that user's id as its real or effective
    // one; and a private mount namespace. For an ordinary user that takes newuidmap and a range
    // in /etc/subuid.
    RootWithSecondUser,
};

// Runs `body` in a child process made by fork() and hands back what it returned. A child that
// cannot set itself up fails with the reason, as one that calls childFails() or does not end
// normally. Whatever the child changes of its process (limits, mounts, ids) goes with it.
ChildResult inChild(const std::function<QByteArray()>& body, ChildSetup setup = ChildSetup::Plain);

// In a child's body: ends the child at once; inChild hands `why` back as its failure.
[[noreturn]] void childFails(const QByteArray& why);

// The same, with the text of the current errno after `what`.
[[noreturn]] void childFailsWithErrno(const QByteArray& what);

// A group id other than the process's own, which a child of PrivateMountsAndSecondGroup may
// give its files.
gid_t secondGroup();

// A user id other than 0, which a child of RootWithSecondUser may take.
uid_t secondUser();

#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// What an item that is not a regular file is, as the messages that refuse it name it: "a folder",
// "a named pipe (FIFO)", "a character device", "a block device", "a socket".
QString itemKindText(mode_t mode);

// A regular file opened for reading, or why it was not opened.
struct OpenedFile {
    int fd = -1;     // open for reading, close-on-exec; -1 when not opened
    int error = 0;   // errno of the stat or open that failed
    mode_t mode = 0; // the item's type, also when it is not a regular file
};

// Opens `path`, following links, when it is a regular file. Anything else is not opened at all,
// so a named pipe never waits for a writer and a device is never touched; a pipe put in the
// file's place between the check and the open is refused too. May wait on a mount that does not
// answer, so it never runs on the window's thread.
OpenedFile openRegularFile(const QByteArray& path);

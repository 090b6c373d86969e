#pragma once

#include <QByteArray>

// Mounts at `folder` a file system that never answers, as a network mount whose server has
// died: a FUSE mount whose server never reads a request, so whatever touches it (stat, open,
// read) waits until the process ends. For a child process (see inChild) in a mount namespace of
// its own that it may mount in. Returns an empty text, or why it could not.
QByteArray mountDeadFileSystem(const QByteArray& folder);

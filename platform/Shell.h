#pragma once

#include <QByteArray>

// Requests to the desktop. Paths are the file system's bytes, passed on unchanged. None reports
// back: the desktop shows its own errors, if any.
class Shell {
public:
    virtual ~Shell() = default;

    // Opens a file with the desktop's default application, or a folder in the file manager.
    virtual void openItem(const QByteArray& path) = 0;
    // Opens the file manager on the item's parent folder with the item selected.
    virtual void revealItem(const QByteArray& path) = 0;
    // Shows a folder in the file manager.
    virtual void showFolder(const QByteArray& folder) = 0;
};

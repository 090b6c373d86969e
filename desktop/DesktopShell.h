#pragma once

#include "Shell.h"

#include <QObject>

// "file://" and the path with every byte but unreserved ASCII and '/' percent-encoded, so a
// name that is not valid UTF-8 reaches the desktop byte for byte.
QByteArray fileUri(const QByteArray& path);

// Shell requests on a freedesktop.org desktop: xdg-open through QDesktopServices, and the file
// manager's org.freedesktop.FileManager1 interface on the session bus to select an item.
class DesktopShell final : public QObject, public Shell {
    Q_OBJECT
public:
    explicit DesktopShell(QObject* parent = nullptr);

    void openItem(const QByteArray& path) override;
    // Asks the file manager asynchronously; when there is none, or it fails, the parent folder
    // is opened instead.
    void revealItem(const QByteArray& path) override;
    void showFolder(const QByteArray& folder) override;
};

/*
 * Hands paths to the desktop as percent-encoded file URIs. Items and folders open by the same
 * route, through QDesktopServices. Revealing an item asks the file manager over D-Bus first, and
 * comes back to that route with the parent folder when the bus is not connected or the call fails.
 */
#include "DesktopShell.h"

#include "FolderPaths.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QUrl>

static constexpr int kShowItemsTimeoutMs = 3000;

QByteArray fileUri(const QByteArray& path)
{
    return "file://" + path.toPercentEncoding("/");
}

DesktopShell::DesktopShell(QObject* parent) : QObject(parent) {}

void DesktopShell::openItem(const QByteArray& path)
{
    // QUrl keeps escapes that do not decode to UTF-8, and xdg-open gets the encoded form.
    QDesktopServices::openUrl(QUrl::fromEncoded(fileUri(path)));
}

void DesktopShell::revealItem(const QByteArray& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openItem(parentOf(path));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The encoded URI is pure ASCII, so reading it as Latin-1 loses nothing.
    call << QStringList{QString::fromLatin1(fileUri(path))} << QString();
    // Owned by this object: if the shell goes first, the watcher goes too and its handler never
    // runs.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kShowItemsTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path](QDBusPendingCallWatcher* finished) {
                if (finished->isError())
                    openItem(parentOf(path));
                finished->deleteLater();
            });
}

void DesktopShell::showFolder(const QByteArray& folder)
{
    openItem(folder);
}

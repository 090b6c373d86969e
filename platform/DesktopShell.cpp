/*
 * Hands files and folders to the desktop and runs folder copies together with their questions.
 * Opening and revealing both turn a path's bytes into a file URI, and a reveal that the session
 * bus cannot serve falls back to opening the folder that holds the item. A copy runs on a worker
 * thread, while its replace questions are brought back to this object's thread and answered
 * through the dialogs.
 */
#include "DesktopShell.h"

#include "CopyProgress.h"
#include "Dialogs.h"
#include "DisplayText.h"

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

static QByteArray parentFolder(const QByteArray& path)
{
    QByteArray trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    // "/a/b/" is trimmed to "/a/b" and gives "/a". "/a" has its slash at 0 and a bare name has
    // none (-1), so both give "/".
    return slash <= 0 ? QByteArray("/") : trimmed.left(slash);
}

DesktopShell::DesktopShell(Dialogs& dialogs, QObject* parent) : QObject(parent), m_dialogs(dialogs)
{
}

void DesktopShell::openItem(const QByteArray& path)
{
    // QUrl keeps escapes that do not decode to UTF-8, and xdg-open gets the encoded form.
    QDesktopServices::openUrl(QUrl::fromEncoded(fileUri(path)));
}

void DesktopShell::revealItem(const QByteArray& path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openItem(parentFolder(path));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QString::fromLatin1(fileUri(path))} << QString();
    // The call does not block the UI: an error reply or the timeout reaches the handler below,
    // which then opens the parent folder instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kShowItemsTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path](QDBusPendingCallWatcher* finished) {
                if (finished->isError())
                    openItem(parentFolder(path));
                finished->deleteLater();
            });
}

void DesktopShell::showFolder(const QByteArray& folder)
{
    openItem(folder);
}

CopyResult DesktopShell::copyFolderTree(const QByteArray& source,
                                        const QByteArray& destinationFolder)
{
    FolderTreeCopy copy(source, destinationFolder);
    copy.setReplaceQuestion([this](const QByteArray& existingPath) {
        // Asked from the worker thread; the dialog belongs on the UI thread.
        ReplaceAnswer answer = ReplaceAnswer::Cancel;
        // The worker waits here until the answer is set, which keeps the captured references
        // valid. This object's thread must be serving events meanwhile, as the loop in
        // CopyProgress::run does, or both threads would wait forever.
        QMetaObject::invokeMethod(
            this, [&] { answer = askReplace(existingPath); }, Qt::BlockingQueuedConnection);
        return answer;
    });
    CopyProgress progress(QStringLiteral("Copying '%1' into '%2'")
                              .arg(displayText(source), displayText(destinationFolder)));
    return progress.run(copy);
}

ReplaceAnswer DesktopShell::askReplace(const QByteArray& existingPath)
{
    const QString text =
        QStringLiteral("The item '%1' already exists.\r\nWould you like to replace it?")
            .arg(displayText(existingPath));
    switch (m_dialogs.message(text, MessageIcon::Question, MessageButtons::YesNoCancel)) {
    case Answer::Yes:
        return ReplaceAnswer::Replace;
    case Answer::No:
        return ReplaceAnswer::Skip;
    default:
        return ReplaceAnswer::Cancel;
    }
}

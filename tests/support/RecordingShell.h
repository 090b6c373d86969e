#pragma once

#include "Shell.h"

#include <QList>

#include <functional>

// Records every shell request in order instead of passing it to the desktop.
class RecordingShell final : public Shell {
public:
    enum class Kind { Open, Reveal, ShowFolder, CopyTree };
    struct Request {
        Kind kind;
        QByteArray path;
        QByteArray destination; // CopyTree only
        bool operator==(const Request&) const = default;
    };

    QList<Request> requests;
    // Runs inside copyFolderTree, to stand in for what the copy does.
    std::function<void(const QByteArray&, const QByteArray&)> onCopy;
    // What copyFolderTree hands back.
    CopyResult copyResult;

    void openItem(const QByteArray& path) override { requests.append({Kind::Open, path, {}}); }
    void revealItem(const QByteArray& path) override { requests.append({Kind::Reveal, path, {}}); }
    void showFolder(const QByteArray& folder) override
    {
        requests.append({Kind::ShowFolder, folder, {}});
    }
    CopyResult copyFolderTree(const QByteArray& source, const QByteArray& destination) override
    {
        requests.append({Kind::CopyTree, source, destination});
        if (onCopy)
            onCopy(source, destination);
        return copyResult;
    }
};

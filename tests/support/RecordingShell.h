#pragma once

#include "Shell.h"

#include <QList>

// Records every shell request in order instead of passing it to the desktop.
class RecordingShell final : public Shell {
public:
    enum class Kind { Open, Reveal, ShowFolder };
    struct Request {
        Kind kind;
        QByteArray path;
        bool operator==(const Request&) const = default;
    };

    QList<Request> requests;
    void openItem(const QByteArray& path) override { requests.append({Kind::Open, path}); }
    void revealItem(const QByteArray& path) override { requests.append({Kind::Reveal, path}); }
    void showFolder(const QByteArray& folder) override
    {
        requests.append({Kind::ShowFolder, folder});
    }
};

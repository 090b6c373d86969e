#pragma once

#include "FolderWalk.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <optional>

class QThread;

// Runs one walk at a time on a worker thread; progress and the result arrive as signals on the
// thread that owns the runner.
class WalkRunner : public QObject {
    Q_OBJECT
public:
    explicit WalkRunner(QObject* parent = nullptr);
    ~WalkRunner() override; // cancels a running walk and waits for it

    bool isRunning() const { return m_thread != nullptr; }
    void start(const QByteArray& startFolder, std::optional<std::int32_t> fileLimit);
    // The listing of the walk that last finished.
    WalkResult takeResult() { return std::move(m_result); }

signals:
    void progress(qint64 folders, qint64 files);
    void finished(); // takeResult() has the listing

private:
    void deliver();

    QThread* m_thread = nullptr;
    std::atomic_bool m_cancel{false};
    WalkOptions m_options;
    WalkResult m_result;
};

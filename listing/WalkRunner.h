#pragma once

#include "FolderWalk.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// Runs one walk at a time on a thread of its own; progress and the result arrive as signals on
// the thread that owns the runner.
class WalkRunner : public QObject {
    Q_OBJECT
public:
    using Walk = std::function<WalkResult(const QByteArray&, const WalkOptions&)>;

    explicit WalkRunner(QObject* parent = nullptr);
    // Cancels a running walk and returns at once: the walk's thread is never joined, so a read
    // that hangs (a dead network mount) cannot hold up the program. The thread ends on its own
    // and drops its result.
    ~WalkRunner() override;

    // What start() runs; sbBrowseAll unless replaced (tests).
    void setWalk(Walk walk) { m_walk = std::move(walk); }

    bool isRunning() const { return m_job != nullptr; }
    void start(const QByteArray& startFolder, std::optional<std::int32_t> fileLimit);
    // Ends the running walk early; finished() follows with what it listed (`cancelled` set).
    void stop();
    // The listing of the walk that last finished.
    WalkResult takeResult() { return std::move(m_result); }

    // How often progress() comes while a walk runs.
    static constexpr std::chrono::milliseconds kProgressInterval{250};

signals:
    // Folders and files read so far, and the folder the walk has waited for over a second
    // (empty when it waits for none).
    void progress(qint64 folders, qint64 files, const QByteArray& slowFolder);
    void finished(); // takeResult() has the listing

private:
    struct Job;
    void deliver(const std::shared_ptr<Job>& job);
    void reportProgress();

    Walk m_walk = [](const QByteArray& folder, const WalkOptions& options) {
        return sbBrowseAll(folder, options);
    };
    std::shared_ptr<Job> m_job;
    WalkResult m_result;
    QTimer m_progressTimer;
};

#pragma once

#include "Mailbox.h"
#include "Volumes.h"

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <chrono>

// Asks the volumes whether their root folders can be listed, each question on a thread of its
// own, and reports each answer on the watch's thread. A volume that has not answered by the
// deadline is reported NotAnswering; should it answer later, that answer follows. The caller
// never waits: threads are not joined, so one that hangs on a dead mount holds nothing but
// itself, and a volume is not asked again while its last question is open, so however often it
// is asked a dead volume holds one thread.
class VolumeWatch : public QObject {
    Q_OBJECT
public:
    explicit VolumeWatch(const Volumes& volumes, QObject* parent = nullptr);

    void setDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }

    // The mounted volumes now, each with its last answer. Returns at once.
    QList<Volume> mounted() const;
    // Asks each of `volumes` again, unless its last question is still open.
    void ask(const QList<Volume>& volumes);

signals:
    void answered(const QByteArray& rootPath, VolumeAnswer answer);

private:
    void receive(const QByteArray& rootPath, quint64 question, bool listable);
    void record(const QByteArray& rootPath, VolumeAnswer answer);

    const Volumes& m_volumes;
    const Volumes::RootLister m_lister;
    Mailbox m_mailbox;
    std::chrono::milliseconds m_deadline{1000};
    QHash<QByteArray, VolumeAnswer> m_answers;
    QHash<QByteArray, quint64> m_open; // the question still open for a root
    quint64 m_lastQuestion = 0;
};

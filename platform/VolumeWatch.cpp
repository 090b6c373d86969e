#include "VolumeWatch.h"

#include <QTimer>

#include <mutex>
#include <thread>

// What a question's thread shares with the watch; it outlives the watch when a thread hangs.
struct VolumeWatch::Shared {
    std::mutex mutex;
    VolumeWatch* watch = nullptr; // null once the watch is gone
};

VolumeWatch::VolumeWatch(const Volumes& volumes, QObject* parent)
    : QObject(parent), m_volumes(volumes), m_lister(volumes.rootLister()),
      m_shared(std::make_shared<Shared>())
{
    m_shared->watch = this;
}

VolumeWatch::~VolumeWatch()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->watch = nullptr;
}

QList<Volume> VolumeWatch::mounted() const
{
    QList<Volume> volumes = m_volumes.mounted();
    for (Volume& volume : volumes)
        volume.answer = m_answers.value(volume.rootPath, VolumeAnswer::NotAsked);
    return volumes;
}

void VolumeWatch::ask(const QList<Volume>& volumes)
{
    for (const Volume& volume : volumes) {
        const QByteArray root = volume.rootPath;
        if (m_open.contains(root))
            continue;
        const quint64 question = ++m_lastQuestion;
        m_open.insert(root, question);
        std::thread([shared = m_shared, lister = m_lister, root, question] {
            const bool listable = lister(root);
            // Posted while the watch is known to be alive; a watch that goes drops it.
            const std::lock_guard lock(shared->mutex);
            if (shared->watch) {
                QMetaObject::invokeMethod(
                    shared->watch,
                    [watch = shared->watch, root, question, listable] {
                        watch->receive(root, question, listable);
                    },
                    Qt::QueuedConnection);
            }
        }).detach();
        QTimer::singleShot(m_deadline, this, [this, root, question] {
            if (m_open.value(root) == question)
                record(root, VolumeAnswer::NotAnswering);
        });
    }
}

void VolumeWatch::receive(const QByteArray& rootPath, quint64 question, bool listable)
{
    if (m_open.value(rootPath) != question)
        return;
    m_open.remove(rootPath);
    record(rootPath, listable ? VolumeAnswer::Listable : VolumeAnswer::NotListable);
}

void VolumeWatch::record(const QByteArray& rootPath, VolumeAnswer answer)
{
    m_answers.insert(rootPath, answer);
    emit answered(rootPath, answer);
}

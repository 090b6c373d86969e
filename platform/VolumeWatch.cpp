/*
 * Numbers each question and holds it in m_open until its thread's answer comes back through the
 * mailbox. The deadline timer records NotAnswering but leaves the question open, so the root is
 * not asked again and a late answer can replace that record. mounted() joins the recorded answers
 * to a fresh list of volumes.
 */
#include "VolumeWatch.h"

#include <QTimer>

#include <thread>

VolumeWatch::VolumeWatch(const Volumes& volumes, QObject* parent)
    : QObject(parent), m_volumes(volumes), m_lister(volumes.rootLister()), m_mailbox(this)
{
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
        std::thread([sender = m_mailbox.sender(), lister = m_lister, this, root, question] {
            const bool listable = lister(root);
            sender.post([this, root, question, listable] { receive(root, question, listable); });
        }).detach();
        QTimer::singleShot(m_deadline, this, [this, root, question] {
            // Numbers start at 1 and value() gives 0 for a root without an open question, so the
            // timer of an answered question matches nothing.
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

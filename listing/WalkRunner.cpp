#include "WalkRunner.h"

#include <QThread>

WalkRunner::WalkRunner(QObject* parent) : QObject(parent)
{
    m_options.cancel = &m_cancel;
    m_options.progress = [this](std::int64_t folders, std::int64_t files) {
        QMetaObject::invokeMethod(
            this, [this, folders, files] { emit progress(folders, files); }, Qt::QueuedConnection);
    };
}

WalkRunner::~WalkRunner()
{
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

void WalkRunner::start(const QByteArray& startFolder, std::optional<std::int32_t> fileLimit)
{
    Q_ASSERT(!m_thread);
    m_cancel = false;
    m_options.fileLimit = fileLimit;
    m_thread = QThread::create([this, startFolder] {
        m_result = sbBrowseAll(startFolder, m_options);
        QMetaObject::invokeMethod(this, &WalkRunner::deliver, Qt::QueuedConnection);
    });
    m_thread->start();
}

void WalkRunner::deliver()
{
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    emit finished();
}

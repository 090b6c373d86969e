#include "CopyProgress.h"

#include "Dialogs.h"

#include <QEventLoop>
#include <QProgressBar>
#include <QThread>

#include <algorithm>
#include <memory>

static constexpr int kSteps = 1000;

CopyProgress::CopyProgress(const QString& labelText) : m_bar(new QProgressBar)
{
    m_dialog.setWindowTitle(kProgramTitle);
    m_dialog.setLabelText(labelText);
    m_dialog.setWindowModality(Qt::ApplicationModal);
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    // The bar is driven directly: QProgressDialog::setValue runs a nested event loop pass for a
    // modal dialog, which would re-enter this one.
    m_dialog.setBar(m_bar);
    m_bar->setRange(0, 0); // busy while the items are counted
    QObject::connect(&m_dialog, &QProgressDialog::canceled, [this] { m_cancelled = true; });
}

CopyResult CopyProgress::run(FolderTreeCopy& copy)
{
    copy.setProgress([this](qint64 done, qint64 total) { return report(done, total); });
    CopyResult result;
    QEventLoop loop;
    const std::unique_ptr<QThread> worker(
        QThread::create([&copy, &result] { result = copy.run(); }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    m_dialog.show();
    worker->start();
    loop.exec();
    worker->wait();
    m_dialog.hide();
    return result;
}

bool CopyProgress::report(qint64 itemsDone, qint64 itemsTotal)
{
    m_done = itemsDone;
    m_total = itemsTotal;
    // One pending update at a time: a copy of many small files must not flood the UI thread.
    if (!m_updatePending.exchange(true))
        QMetaObject::invokeMethod(
            &m_dialog, [this] { showLatest(); }, Qt::QueuedConnection);
    return !m_cancelled;
}

void CopyProgress::showLatest()
{
    m_updatePending = false;
    const qint64 total = m_total;
    if (total <= 0)
        return;
    m_bar->setRange(0, kSteps);
    // Items made while the copy runs were not counted: never run past the end.
    m_bar->setValue(int(std::min<qint64>(m_done * kSteps / total, kSteps)));
}

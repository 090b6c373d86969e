#include "CopyProgress.h"

#include "MessageLines.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressBar>
#include <QThread>

#include <algorithm>
#include <memory>

static constexpr int kSteps = 1000;
// The label's width and lines: a deep folder's path must not widen the box past the screen.
static constexpr int kLabelWidth = 500;
static constexpr qsizetype kLabelLines = 6;

static QWidget* windowOf(QObject* owner)
{
    auto* widget = qobject_cast<QWidget*>(owner);
    return widget ? widget->window() : nullptr;
}

StayingProgressDialog::StayingProgressDialog(QWidget* parent) : QProgressDialog(parent)
{
    // Cancelling hides the dialog otherwise.
    disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
}

void StayingProgressDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit canceled();
}

CopyProgress::CopyProgress(const ProgressRequest& request)
    : m_dialog(windowOf(request.owner)), m_bar(new QProgressBar)
{
    m_dialog.setWindowTitle(request.title);
    const QFontMetrics metrics(m_dialog.font());
    QStringList lines =
        brokenLines(request.label, request.paths, kLabelWidth, [&metrics](QStringView piece) {
            return metrics.horizontalAdvance(piece.toString());
        }).split(u'\n');
    if (lines.size() > kLabelLines)
        lines = lines.mid(0, kLabelLines / 2) + QStringList{QStringLiteral("…")} +
                lines.mid(lines.size() - kLabelLines / 2 + 1);
    m_dialog.setLabelText(lines.join(u'\n'));
    m_dialog.setWindowModality(Qt::ApplicationModal);
    m_dialog.setAutoReset(false);
    m_dialog.setAutoClose(false);
    // The bar is driven directly: QProgressDialog::setValue runs a nested event loop pass for a
    // modal dialog, which would re-enter this one.
    m_dialog.setBar(m_bar);
    m_bar->setRange(0, 0); // busy until the job knows its total
    QObject::connect(&m_dialog, &QProgressDialog::canceled, [this] { m_cancelled = true; });
}

void CopyProgress::run(const Job& job)
{
    QEventLoop loop;
    const std::unique_ptr<QThread> worker(QThread::create([this, &job] { job(*this); }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    m_dialog.show();
    worker->start();
    loop.exec();
    worker->wait();
    m_dialog.hide();
}

bool CopyProgress::report(qint64 done, qint64 total)
{
    m_done = done;
    m_total = total;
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
    const double share = std::min(1.0, double(m_done) / double(total));
    m_bar->setValue(int(share * kSteps));
}

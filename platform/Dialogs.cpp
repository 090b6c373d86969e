/*
 * Fills in the defaults of message, input and progress requests before passing them to the virtual
 * functions that show them. While a job runs, a thread-local pointer on its thread names an object
 * of the thread that started it, and message() uses that to show the box there and block the job
 * until the answer comes.
 */
#include "Dialogs.h"

#include <QObject>
#include <QThread>

namespace {

// On a job's thread: an object of the thread that runs the job's progress box, which serves
// events until the job ends.
thread_local QObject* t_askingThread = nullptr;

} // namespace

static Answer firstButton(MessageButtons buttons)
{
    return buttons == MessageButtons::Ok ? Answer::Ok : Answer::Yes;
}

Answer Dialogs::message(const QString& text, MessageIcon icon, MessageButtons buttons,
                        const QString& title, std::optional<Answer> defaultButton)
{
    MessageRequest request;
    request.text = text;
    request.title = title;
    request.icon = icon;
    request.buttons = buttons;
    request.defaultButton = defaultButton.value_or(firstButton(buttons));
    return message(std::move(request));
}

Answer Dialogs::message(MessageRequest request)
{
    if (request.title.isEmpty())
        request.title = kProgramTitle;
    if (request.buttons != MessageButtons::Ok && request.defaultButton == Answer::Ok)
        request.defaultButton = firstButton(request.buttons);
    // The thread comparison covers a job run on the thread that started it: a blocking queued call
    // to one's own thread would deadlock.
    if (!t_askingThread || t_askingThread->thread() == QThread::currentThread())
        return showMessage(request);
    Answer answer = Answer::Cancel;
    QMetaObject::invokeMethod(
        t_askingThread, [&] { answer = showMessage(request); }, Qt::BlockingQueuedConnection);
    return answer;
}

std::optional<QString> Dialogs::inputBox(const QString& prompt, const QString& title,
                                         const QString& defaultText)
{
    return showInput({prompt, title.isEmpty() ? kProgramTitle : title, defaultText});
}

void Dialogs::runWithProgress(const QString& label, const QStringList& paths, const Job& job)
{
    // Created here so that it belongs to the calling thread. It must outlive the job, which holds
    // because showProgress returns only after the job has ended.
    QObject asking;
    showProgress({label, kProgramTitle, paths}, [&asking, &job](JobProgress& progress) {
        // The destructor puts the previous pointer back even if the job throws, so nested runs on
        // one thread keep their own target.
        struct Asking {
            QObject* outer = t_askingThread;
            explicit Asking(QObject* asking) { t_askingThread = asking; }
            ~Asking() { t_askingThread = outer; }
        } scope(&asking);
        job(progress);
    });
}

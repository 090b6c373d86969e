#include "QtDialogs.h"

#include "CopyProgress.h"
#include "MessageLines.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>

#include <algorithm>

// Beside a title, the room a window manager's title bar takes for its icon and buttons.
static constexpr int kTitleBarControls = 160;
// Qt's message box wraps a text wider than this share of the screen (at most 500 pixels).
static constexpr int kMessageWidthLimit = 500;

static QMessageBox::Icon iconFor(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

static QMessageBox::StandardButton buttonFor(Answer answer)
{
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::YesToAll:
        return QMessageBox::YesToAll;
    case Answer::No:
        return QMessageBox::No;
    case Answer::NoToAll:
        return QMessageBox::NoToAll;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

static Answer answerFor(QMessageBox::StandardButton button, Answer escape)
{
    switch (button) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::YesToAll:
        return Answer::YesToAll;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::NoToAll:
        return Answer::NoToAll;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return escape;
    }
}

// The window a box opens over: the one that asked, else the active one.
static QWidget* parentFor(QObject* owner)
{
    if (auto* widget = qobject_cast<QWidget*>(owner))
        return widget->window();
    return QApplication::activeWindow();
}

static QRect screenAreaFor(const QWidget* parent)
{
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Lines broken where a reader expects them, and no more of them than the screen has room for:
// the whole text then goes into the details, which scroll.
static void setText(QMessageBox& box, const MessageRequest& request, const QRect& screen)
{
    const QFontMetrics metrics(box.font());
    const int iconRoom = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    const int maxWidth = std::min(screen.width() / 2, kMessageWidthLimit) - 2 * iconRoom;
    const QString lines =
        brokenLines(request.text, request.paths, maxWidth, [&metrics](QStringView piece) {
            return metrics.horizontalAdvance(piece.toString());
        });
    // Room for the title, the buttons and the details beside the text.
    const qsizetype maxLines = std::max(3, (screen.height() - 240) / metrics.lineSpacing());
    QStringList shown = lines.split(u'\n');
    QString details = request.details;
    if (shown.size() > maxLines) {
        shown.resize(maxLines - 1);
        shown.append(QStringLiteral("…"));
        details = details.isEmpty() ? request.text : request.text + u'\n' + details;
    }
    box.setText(shown.join(u'\n'));
    if (!details.isEmpty())
        box.setDetailedText(details);
}

Answer QtDialogs::showMessage(const MessageRequest& request)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    Answer escape = Answer::Ok;
    switch (request.buttons) {
    case MessageButtons::Ok:
        break;
    case MessageButtons::YesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        escape = Answer::No;
        break;
    case MessageButtons::YesNoCancel:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        escape = Answer::Cancel;
        break;
    case MessageButtons::YesNoAllCancel:
        buttons = QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                  QMessageBox::NoToAll | QMessageBox::Cancel;
        escape = Answer::Cancel;
        break;
    }
    QWidget* parent = parentFor(request.owner);
    QMessageBox box(iconFor(request.icon), request.title, {}, buttons, parent);
    // Texts carry paths: a name such as "<b>" must not turn the text into markup.
    box.setTextFormat(Qt::PlainText);
    setText(box, request, screenAreaFor(parent));
    // Wide enough that the window manager shows the whole title.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int minimumWidth =
        QFontMetrics(titleFont).horizontalAdvance(request.title) + kTitleBarControls;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(minimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.setDefaultButton(buttonFor(request.defaultButton));
    box.setEscapeButton(buttonFor(escape));
    box.exec();
    return answerFor(box.standardButton(box.clickedButton()), escape);
}

std::optional<QString> QtDialogs::showInput(const InputRequest& request)
{
    bool accepted = false;
    const QString text =
        QInputDialog::getText(parentFor(request.owner), request.title, request.prompt,
                              QLineEdit::Normal, request.defaultText, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

void QtDialogs::showProgress(const ProgressRequest& request, const Job& job)
{
    CopyProgress(request).run(job);
}

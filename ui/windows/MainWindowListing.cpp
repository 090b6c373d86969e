// A listing from the press of the list-all button to the lists shown.
#include "MainWindowCore.h"

#include "Clock.h"
#include "Dialogs.h"
#include "DisplayText.h"
#include "ElapsedTime.h"
#include "KeyboardAccess.h"

#include <QLabel>

namespace {

const QString kWaitCaption = QStringLiteral(" Pl wait... ");
const QColor kListingColour(255, 128, 128);

// Why a listing holds less than its folder: empty when it is whole (a file limit aside).
QString cutShortReasons(const WalkResult& result)
{
    QStringList reasons;
    if (result.cutShort)
        reasons << QStringLiteral("this folder holds more folders and files than one listing "
                                  "can keep");
    if (result.cancelled)
        reasons << QStringLiteral("it was stopped");
    if (result.lostFolders == 1)
        reasons << QStringLiteral("1 folder could not be opened because too many files were "
                                  "open at once");
    else if (result.lostFolders > 1)
        reasons << QStringLiteral("%1 folders could not be opened because too many files were "
                                  "open at once")
                       .arg(result.lostFolders);
    return reasons.join(QStringLiteral("; "));
}

} // namespace

void MainWindowCore::List_Folders_Click()
{
    if (m_walk.isRunning())
        return;
    // Before the controls are disabled, which moves the focus off them.
    m_focusBeforeListing = focusWidget();
    FileCount = 0;
    beginListing();
    showWaitPointer(true);
    QPalette palette = Label11->palette();
    palette.setColor(QPalette::Window, kListingColour);
    Label11->setPalette(palette);
    Label11->setText(kWaitCaption);
    showWalkProgress(0, 0, {});
    m_walkProgress->show();
    TickMarks[0] = m_services.clock.tickCount();
    emptyListingLists();
    setState(WindowState::Listing);
    m_walk.start(m_parentFolder, fileLimit());
}

// The wait pointer over the whole window, also over the controls that show a pointer of their
// own (the text boxes), and their own pointers back afterwards.
void MainWindowCore::showWaitPointer(bool show)
{
    if (show) {
        setCursor(Qt::WaitCursor);
        for (QWidget* control : findChildren<QWidget*>()) {
            if (control->testAttribute(Qt::WA_SetCursor)) {
                m_ownPointers.append({control, control->cursor()});
                control->setCursor(Qt::WaitCursor);
            }
        }
        return;
    }
    unsetCursor();
    for (const auto& [control, pointer] : m_ownPointers)
        if (control)
            control->setCursor(pointer);
    m_ownPointers.clear();
}

// What the walk has read so far, and the folder it waits for when that takes long.
void MainWindowCore::showWalkProgress(qint64 folders, qint64 files, const QByteArray& slowFolder)
{
    QString text = QStringLiteral("Folders: %1  Files: %2").arg(folders).arg(files);
    if (!slowFolder.isEmpty()) {
        text += QStringLiteral("  Reading: ");
        const QFontMetrics metrics = m_walkProgress->fontMetrics();
        const int room = m_walkProgress->width() - metrics.horizontalAdvance(text);
        text += metrics.elidedText(displayText(slowFolder), Qt::ElideMiddle, std::max(room, 0));
    }
    m_walkProgress->setText(text);
}

void MainWindowCore::walkFinished()
{
    const WalkResult result = m_walk.takeResult();
    // The counts of what was read in all stay while a message below waits for the user.
    setState(WindowState::Listed);
    FolderCount = result.FolderCount;
    FileCount = result.FileCount;
    if (result.limitReached)
        m_services.dialogs.message(
            QStringLiteral("Number of Files is crossing the limit. You can display only 32767 "
                           "Files\r\nat a time. The program will terminate at this juncture."),
            MessageIcon::Critical);
    if (const QString why = cutShortReasons(result); !why.isEmpty())
        m_services.dialogs.message(QStringLiteral("The listing was cut short: ") + why +
                                       QStringLiteral(". The folders and files listed so far are "
                                                      "shown."),
                                   MessageIcon::Exclamation);
    showListing(result);
    TickMarks[1] = m_services.clock.tickCount();
    Label11->setPalette(palette());
    Label11->setText(QStringLiteral("Elapsed time: ") +
                     secondsText(ticksBetween(TickMarks[0], TickMarks[1])) +
                     QStringLiteral(" sec"));
    m_walkProgress->hide();
    showWaitPointer(false);
    restoreFocusAfterListing();
    emit listingFinished();
}

// The focus goes back where the listing found it. A control that cannot take it now, such as
// the list-all button, which a listing leaves disabled, hands it to the folder-size list.
void MainWindowCore::restoreFocusAfterListing()
{
    QWidget* target = m_focusBeforeListing;
    if (!target || !KeyboardAccess::canTakeFocus(target))
        target = m_layoutControls.folderSizeList;
    target->setFocus(Qt::OtherFocusReason);
}

void MainWindowCore::Label11_DblClick()
{
    if (Label11->text() == kWaitCaption)
        emit programEnd();
}

// The window core: its connections, its state and the commands that read it, the event
// routing, and the small commands of both editions.
#include "MainWindowCore.h"

#include "Accessibility.h"
#include "Dialogs.h"
#include "DisplayText.h"
#include "DriveBox.h"
#include "EntryList.h"
#include "FolderBox.h"
#include "KeyboardAccess.h"
#include "ListBox.h"
#include "MediaPlayerPanel.h"
#include "PathBox.h"
#include "Picture.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

// Wires the shared controls to their handlers and keeps the enabled state of the commands in step
// with the window. Control signals arrive through the constructor's connections; clicks on labels
// and pictures arrive through the event filter, which calls the same kind of handler. What the
// user may do next follows from m_state, which setState stores before it refreshes the controls.
// Report commands work on a snapshot of the current listing, and file actions on the path in Text2
// and the chosen mode. m_dialogs is declared before m_services and m_reports because both are
// built with it.
MainWindowCore::MainWindowCore(Services services, const EditionTexts& texts, QWidget* parent)
    : QWidget(parent),
      m_dialogs(services.dialogs, this), m_services{m_dialogs, services.shell, services.volumes,
                                                    services.clock, services.rights},
      m_reports(m_dialogs, services.shell, services.clock), m_walk(this),
      m_volumeWatch(services.volumes, this)
{
    installAccessibility();
    m_walk.setObjectName(QStringLiteral("walkRunner"));
    m_volumeWatch.setObjectName(QStringLiteral("volumeWatch"));
    setWindowTitle(texts.caption);
    setWindowIcon(artworkIcon(Artwork::Product));
    // Has to come before the connections and event filters below: the header gives most control
    // pointers no initial value.
    buildSharedControls(texts);

    connect(Drive1, &DriveBox::Change, this, &MainWindowCore::Drive1_Change);
    connect(Drive1, &DriveBox::aboutToOpen, this, [this] {
        // One reading of the mounted volumes serves both calls, so each volume the box offers has
        // also been asked whether it answers.
        const QList<Volume> volumes = m_volumeWatch.mounted();
        m_volumeWatch.ask(volumes);
        Drive1->setVolumes(volumes);
    });
    // Each answer updates the drive box, but only one for the volume chosen last, while it is
    // still current, can go on to change the folder.
    connect(&m_volumeWatch, &VolumeWatch::answered, this, &MainWindowCore::volumeAnswered);
    connect(Dir1, &FolderBox::Change, this, &MainWindowCore::Dir1_Change);
    connect(Dir1, &FolderBox::folderGone, this, [this](const QByteArray& folder) {
        m_services.dialogs.message(QStringLiteral("The folder ") + displayText(folder) +
                                       QStringLiteral(" no longer exists."),
                                   MessageIcon::Exclamation);
    });
    connect(List_Folders, &QPushButton::clicked, this, &MainWindowCore::List_Folders_Click);
    connect(CreateTextFiles, &QPushButton::clicked, this, &MainWindowCore::CreateTextFiles_Click);
    connect(Label9Com, &QPushButton::clicked, this, [this] {
        Frame1->setVisible(!Frame1->isVisible());
        Frame1->raise(); // it lies over the drive and folder boxes
    });
    connect(&m_walk, &WalkRunner::progress, this, &MainWindowCore::showWalkProgress);
    connect(&m_walk, &WalkRunner::finished, this, &MainWindowCore::walkFinished);
    connect(m_stopListing, &QPushButton::clicked, &m_walk, &WalkRunner::stop);
    connect(m_stopShortcut, &QShortcut::activated, &m_walk, &WalkRunner::stop);
    connect(SearchFolders, &QPushButton::clicked, this, &MainWindowCore::SearchFolders_Click);
    connect(SearchFiles, &QPushButton::clicked, this, &MainWindowCore::SearchFiles_Click);
    // Enter repeats the kind of search last run in this window, a file search before any.
    KeyboardAccess::onEnter(srchFolder,
                            [this] { (bFolderSearch ? SearchFolders : SearchFiles)->click(); });
    connect(List5, &ListBox::Click, this, &MainWindowCore::List5_Click);
    connect(List5, &ListBox::DblClick, this, &MainWindowCore::List5_DblClick);
    connect(Option1, &QRadioButton::clicked, this, &MainWindowCore::Option1_Click);
    connect(Option2, &QRadioButton::clicked, this, &MainWindowCore::Option2_Click);
    // Without tracking, Qt reports mouse moves only while a button is held. Both calls go to the
    // viewport because that is the widget in a scrolling list that receives the mouse events.
    List5->viewport()->setMouseTracking(true);
    List5->viewport()->installEventFilter(this);
    // QLabel has no clicked signal, so presses on these labels and pictures are caught as raw
    // events in eventFilter.
    Label11->installEventFilter(this);
    Image6->installEventFilter(this);
    Image2->installEventFilter(this);
    Label8->installEventFilter(this);
    for (QLabel* label : Label4)
        label->installEventFilter(this);
}

MainWindowCore::~MainWindowCore() = default;

// The shared controls are set first and the edition's showState runs last, so an edition's
// override has the final say. A later state simply replaces the earlier one: showDrive passes
// through Empty on its way to VolumeUnavailable.
void MainWindowCore::setState(WindowState state)
{
    m_state = state;
    updateActions();
    showState(state);
}

// Works everything out afresh from m_state and the layout flag, so repeating it does no harm. For
// example, Empty enables List_Folders and disables CreateTextFiles, Listed does the reverse, and
// Listing disables both.
void MainWindowCore::updateActions()
{
    const bool listing = m_state == WindowState::Listing;
    Dir1->setVisible(m_state != WindowState::VolumeUnavailable);
    m_stopListing->setVisible(listing);
    // Outside a listing the shortcut is off, which leaves Escape free for other uses.
    m_stopShortcut->setEnabled(listing);
    // A listing runs once per visit of a parent folder: to list again, choose another and back.
    List_Folders->setEnabled(m_state == WindowState::Empty);
    CreateTextFiles->setEnabled(m_state == WindowState::Listed);
    Label9Com->setEnabled(m_state == WindowState::Listed);
    // While a walk runs, nothing may change the parent folder or read the listing.
    const QList<QWidget*> heldWhileListing = {Drive1, Dir1,  Frame1, Frame2,
                                              Frame3, Text1, Text2,  Image6};
    // Disabling a frame in Qt disables the controls inside it too. Drive1 is held only during a
    // walk, so with an unavailable volume the user can still choose another drive.
    for (QWidget* control : heldWhileListing)
        control->setEnabled(!listing);
    Label8->setEnabled(m_fileNameToggleOffered); // not while maximized
}

// Only observes: the base class returns false, so the watched widget still gets each event after
// the handler has run.
bool MainWindowCore::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label11 && event->type() == QEvent::MouseButtonDblClick)
        Label11_DblClick();
    if (watched == List5->viewport() && event->type() == QEvent::MouseMove)
        List5_MouseMove();
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Image6)
            Image6_Click();
        else if (watched == Image2)
            Image2_Click();
        else if (watched == Label8)
            Label8_Click();
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // The position in Label4 is the index handed on, so a release on Label4[3] calls
        // Label4_Click(3). Reordering the array would change which command each label runs.
        for (int i = 0; i < int(Label4.size()); ++i)
            if (watched == Label4[std::size_t(i)])
                Label4_Click(i);
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindowCore::closeEvent(QCloseEvent* event)
{
    // The close is accepted in every state, without a question to the user.
    event->accept();
    emit programEnd();
}

QString MainWindowCore::selectedText(int position) const
{
    // Positions count from 0 and the text from 1: position 0 gives "Selected: 1", and -1, no
    // selection, gives "Selected: 0".
    return QStringLiteral("Selected: ") + QString::number(position + 1);
}

ListingSnapshot MainWindowCore::snapshot() const
{
    // Static because orNone returns a reference to it, which must stay valid after the lambda
    // returns. A list the edition does not supply is thus read as an empty one.
    static const EntryList kNone;
    const auto lists = listingLists();
    auto orNone = [](const ListEntries* list) -> const ListEntries& {
        return list ? *list : kNone;
    };
    // Label4[3] holds the drive line that ShowDriveLabel wrote; the lists follow in the order
    // listingLists defines.
    return {Label4[3]->text(), m_parentFolder,   orNone(lists[0]),
            orNone(lists[1]),  orNone(lists[2]), orNone(lists[3])};
}

void MainWindowCore::CreateTextFiles_Click()
{
    const WritingTicks ticks = m_reports.CreateTextFiles(
        snapshot(), reportEdition(),
        [this](const QString& caption, bool visible) { setWritingStatus(caption, visible); });
    // Start and end are taken separately: a time that was not returned leaves the mark of an
    // earlier run in place.
    if (ticks.start)
        TickMarks[3] = *ticks.start;
    if (ticks.end)
        TickMarks[4] = *ticks.end;
}

void MainWindowCore::Label4_Click(int index)
{
    // An event filter sees mouse events before Qt drops them for a disabled widget, so the handler
    // itself must check.
    if (!Label4[std::size_t(index)]->isEnabled())
        return;
    m_reports.Label4_Click(index);
}

OpenMode MainWindowCore::mode() const
{
    // Read from the button at each use and stored nowhere else; with Option1 unchecked the mode is
    // Locate.
    return Option1->isChecked() ? OpenMode::Open : OpenMode::Locate;
}

void MainWindowCore::Option1_Click()
{
    showModeMessage(m_services.dialogs, OpenMode::Open);
}

void MainWindowCore::Option2_Click()
{
    showModeMessage(m_services.dialogs, OpenMode::Locate);
}

void MainWindowCore::Image6_Click()
{
    if (!Image6->isEnabled())
        return;
    // Hiding does not send a close event, so programEnd is not emitted on this path. The window is
    // already out of sight when the chooser is requested.
    hide();
    emit chooserRequested();
}

void MainWindowCore::Image2_Click()
{
    if (!Image2->isEnabled())
        return;
    static const char* const kLines[] = {
        "This Software can be used to create text files & display:",
        "",
        "1. LIST OF FOLDERS WITH THEIR SIZE",
        "2. LIST OF FOLDERS WITH THEIR PATH",
        "3. LIST OF FILES IN FOLDERS/ SUB FOLDERS",
        "4. LIST OF ALL FILES WITH THEIR PATH ",
        "5. SEARCH FACILTY FOR FILES AND FOLDERS",
        "6. OPTION FOR OPENING FILES DIRECTLY FROM THE FILE LISTS",
        "",
        "Tavrolin is free to use: no licence is needed.",
        "It is made by the Tavrolin developers.",
    };
    QString text;
    // Every line, blank ones included, gets its own line end, so the text also finishes with one.
    for (const char* line : kLines)
        text += QString::fromUtf8(line) + QStringLiteral("\r\n");
    m_services.dialogs.message(text, MessageIcon::Information);
}

void MainWindowCore::beginFileDoubleClick(const QByteArray& path)
{
    // The edition must have made the panel by now. Closing comes before pathOfFilez acts, since
    // that call is given the same panel.
    m_mediaPanel->closePlayer();
    Text2->setPath(path);
}

void MainWindowCore::pathOfFilez(const QByteArray& filename)
{
    const ItemAction action = fileAction(mode(), filename);
    // The action is chosen from `filename`, yet anything but Reveal acts on Text2's path, so the
    // caller must have both naming the same file.
    actOnItem(action, action == ItemAction::Reveal ? filename : Text2->path(), m_services.shell,
              *m_mediaPanel);
}

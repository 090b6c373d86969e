#include "MainWindowCore.h"

#include "Accessibility.h"
#include "ClickableControl.h"
#include "Clock.h"
#include "Dialogs.h"
#include "DriveBox.h"
#include "DriveInfo.h"
#include "ElapsedTime.h"
#include "EntryList.h"
#include "FittingLabel.h"
#include "FolderBox.h"
#include "FolderPaths.h"
#include "KeyboardAccess.h"
#include "ListBox.h"
#include "MediaPlayerPanel.h"
#include "PathBox.h"
#include "PathText.h"
#include "Picture.h"
#include "ResultLine.h"
#include "StatusBand.h"
#include "Volumes.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShortcut>

#include <QDir>
#include <QFile>

#include <filesystem>

namespace {

const QString kIdleTime = QStringLiteral("Execution Time in msec");
const QString kWaitCaption = QStringLiteral(" Pl wait... ");
const QColor kListingColour(255, 128, 128);

template <class Widget> Widget* named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Totals, selection and search-count labels: readable up to the largest count.
QLabel* whiteLabel(QWidget* parent, const QString& name)
{
    auto* label = named(new FittingLabel(QStringLiteral("0"), parent), name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

// A caption's doubled ampersand shows as one.
QString captionText(QString caption)
{
    return caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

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

const QString kShowFileNames = QStringLiteral("Show File Names only");
const QString kHideFileNames = QStringLiteral("Hide File Names only");
constexpr int kWideTwips = 13560;
constexpr int kNarrowTwips = 10530;

} // namespace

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
    buildSharedControls(texts);

    connect(Drive1, &DriveBox::Change, this, &MainWindowCore::Drive1_Change);
    connect(Drive1, &DriveBox::aboutToOpen, this, [this] {
        const QList<Volume> volumes = m_volumeWatch.mounted();
        m_volumeWatch.ask(volumes);
        Drive1->setVolumes(volumes);
    });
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
    List5->viewport()->setMouseTracking(true);
    List5->viewport()->installEventFilter(this);
    Label11->installEventFilter(this);
    Image6->installEventFilter(this);
    Image2->installEventFilter(this);
    Label8->installEventFilter(this);
    for (QLabel* label : Label4)
        label->installEventFilter(this);
}

MainWindowCore::~MainWindowCore() = default;

void MainWindowCore::buildSharedControls(const EditionTexts& texts)
{
    Drive1 = named(new DriveBox(this), QStringLiteral("Drive1"));
    Drive1->setAccessibleName(QStringLiteral("Drive"));
    Dir1 = named(new FolderBox(this), QStringLiteral("Dir1"));
    Dir1->setAccessibleName(QStringLiteral("Folder"));
    Label3 = named(new QLabel(QStringLiteral(" Parent Folder: "), this), QStringLiteral("Label3"));
    Label2 = named(new QLabel(QStringLiteral("Label2"), this), QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1 = picture(this, QStringLiteral("Image1"), Artwork::Product);

    auto* modeFrame = named(new QFrame(this), texts.modeFrame);
    Option1 = named(new QRadioButton(QStringLiteral("Open"), modeFrame), QStringLiteral("Option1"));
    Option2 =
        named(new QRadioButton(QStringLiteral("Locate"), modeFrame), QStringLiteral("Option2"));
    Option2->setChecked(true);
    modeFrame->setGeometry(8, 380, 170, 24);
    Option1->setGeometry(4, 2, 70, 20);
    Option2->setGeometry(80, 2, 80, 20);

    auto* label6 = named(new StatusBand(QColor(128, 0, 128), this), QStringLiteral("Label6"));
    Label6 = label6;
    Frame2 = named(new QFrame(this), QStringLiteral("Frame2"));
    Frame3 = named(new QFrame(this), QStringLiteral("Frame3"));
    Frame4 = named(new QFrame(this), QStringLiteral("Frame4"));

    for (int i = 0; i < int(Label1.size()); ++i) {
        QWidget* holder = i == 3 || i == 6   ? Frame2
                          : i == 4 || i == 2 ? Frame3
                                             : static_cast<QWidget*>(this);
        const QString name = QStringLiteral("Label1(%1)").arg(i);
        // The search section's heading is no count: it wraps instead.
        Label1[std::size_t(i)] =
            i == 8 ? named(new QLabel(holder), name) : whiteLabel(holder, name);
    }

    auto* label5 = named(new StatusBand(QColor(0, 128, 128), Frame2), QStringLiteral("Label5"));
    Label5 = label5;
    Label5->lower();
    Label1[3]->setGeometry(6, 2, 242, 16);

    auto* label7 = named(new StatusBand(QColor(128, 128, 0), Frame3), QStringLiteral("Label7"));
    label7->setGeometry(0, 0, 198, 20);
    label7->lower();
    Label1[4]->setGeometry(6, 2, 120, 16);
    Label1[2]->setGeometry(128, 2, 70, 16);
    for (QLabel* selection : {Label1[5], Label1[6], Label1[2]})
        selection->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const auto fitting = [this](int i) {
        return static_cast<FittingLabel*>(Label1[std::size_t(i)]);
    };
    label6->holdLabels(fitting(0), fitting(5));
    label5->holdLabels(fitting(3), fitting(6));
    label7->holdLabels(fitting(4), fitting(2));
    Label10 = named(new QLabel(captionText(texts.label10), Frame3), QStringLiteral("Label10"));
    Label10->setTextFormat(Qt::PlainText);
    Label10->setWordWrap(true);
    Image3 = picture(Frame3, QStringLiteral("Image3"), Artwork::Media);
    Image4 = picture(Frame3, QStringLiteral("Image4"), Artwork::Search);

    // Commands and status.
    List_Folders = named(new QPushButton(QStringLiteral("List All Folders && Files"), Frame4),
                         QStringLiteral("List_Folders"));
    CreateTextFiles = named(new QPushButton(QStringLiteral("Create Text Files"), Frame4),
                            QStringLiteral("CreateTextFiles"));
    Label9Com = named(new QPushButton(QStringLiteral("Show/ Hide Search Section"), Frame4),
                      QStringLiteral("Label9Com"));
    Label8 = named(new QLabel(kShowFileNames, Frame4), QStringLiteral("Label8"));
    Image6 = picture(Frame4, QStringLiteral("Image6"), Artwork::Chooser);
    Image2 = picture(Frame4, QStringLiteral("Image2"), Artwork::ProductInformation);
    Label11 = named(new QLabel(kIdleTime, Frame4), QStringLiteral("Label11"));
    Label11->setAutoFillBackground(true);
    Label11->setFrameShape(QFrame::Panel);
    Label11->setFrameShadow(QFrame::Sunken);
    m_walkProgress = named(new QLabel(Frame4), QStringLiteral("walkProgress"));
    m_walkProgress->setTextFormat(Qt::PlainText);
    m_stopListing =
        named(new QPushButton(QStringLiteral("Stop"), Frame4), QStringLiteral("stopListing"));
    m_stopListing->hide();
    m_stopShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_stopShortcut->setEnabled(false);
    const QString captions[] = {
        QStringLiteral(" Selected Folder's Path: "),
        QStringLiteral("Saves in %1/").arg(m_reports.outputFolder().displayPath()),
        QStringLiteral(" Selected File's Path: "), QStringLiteral("  DRIVE ")};
    for (int i = 0; i < 4; ++i)
        Label4[std::size_t(i)] =
            named(new QLabel(captions[i], Frame4), QStringLiteral("Label4(%1)").arg(i));
    Text1 = named(new PathBox(Frame4), QStringLiteral("Text1"));
    Text1->setAccessibleName(captions[0].trimmed());
    Text2 = named(new PathBox(Frame4), QStringLiteral("Text2"));
    Text2->setAccessibleName(captions[2].trimmed());
    useInfoBackground(Text2);

    List_Folders->setGeometry(4, 4, 160, 26);
    CreateTextFiles->setGeometry(168, 4, 130, 26);
    Label9Com->setGeometry(302, 4, 180, 26);
    Label8->setGeometry(490, 8, 140, 18);
    Image6->setGeometry(636, 4, 26, 26);
    Image2->setGeometry(666, 4, 26, 26);
    Label11->setGeometry(4, 34, 160, 20);
    m_stopListing->setGeometry(168, 33, 44, 22);
    m_walkProgress->setGeometry(216, 34, 474, 20);
    Label4[0]->setGeometry(4, 58, 165, 20);
    Label4[2]->setGeometry(4, 80, 165, 20);
    Label4[1]->setGeometry(4, 100, 300, 14);
    Label4[3]->setGeometry(310, 100, 380, 14);

    // The search section, hidden until the user asks for it; the edition's design places it.
    Frame1 =
        named(new QGroupBox(QStringLiteral("Search Section:"), this), QStringLiteral("Frame1"));
    Label1[8]->setParent(Frame1);
    Label1[8]->setText(QStringLiteral("Search for Folders or Files within the Parent Folder"));
    Label1[8]->setWordWrap(true);
    Label1[7]->setParent(Frame1);
    Label1[7]->setText(QString());
    Label1[7]->setPalette(Frame1->palette());
    // A count fits itself to the width it is given.
    Label1[7]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    List5 = named(new ListBox(Frame1, texts.resultLimit), QStringLiteral("List5"));
    List5->setAccessibleName(QStringLiteral("Search results"));
    Label9 = named(new QLabel(QStringLiteral("Search String"), Frame1), QStringLiteral("Label9"));
    srchFolder = named(new QLineEdit(texts.searchSample, Frame1), QStringLiteral("srchFolder"));
    srchFolder->setAccessibleName(QStringLiteral("Search String"));
    SearchFolders = named(new QPushButton(QStringLiteral("Search Folders"), Frame1),
                          QStringLiteral("SearchFolders"));
    SearchFiles = named(new QPushButton(QStringLiteral("Search Files"), Frame1),
                        QStringLiteral("SearchFiles"));
    // Top to bottom; the caption stands left of the search box, the two buttons share the bottom
    // row. The section is as narrow as the column it lies over: the buttons give up some of their
    // margins there, never their text.
    auto* rows = new QVBoxLayout(Frame1);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(3);
    rows->addWidget(Label1[8]);
    rows->addWidget(Label1[7]);
    rows->addWidget(List5, 1);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(Label9);
    searchRow->addWidget(srchFolder, 1);
    rows->addLayout(searchRow);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(2);
    for (QPushButton* button : {SearchFolders, SearchFiles}) {
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 6);
        buttonRow->addWidget(button);
    }
    rows->addLayout(buttonRow);
    Frame1->setAutoFillBackground(true);
    Frame1->hide();
}

void MainWindowCore::useInfoBackground(QWidget* control) const
{
    QPalette colours = control->palette();
    colours.setColor(QPalette::Base, infoColour());
    control->setPalette(colours);
}

QLabel* MainWindowCore::picture(QWidget* parent, const QString& name, Artwork artwork)
{
    return named(new Picture(artwork, parent), name);
}

void MainWindowCore::finishKeyboardAccess(std::initializer_list<QWidget*> tabOrder)
{
    const QList<QWidget*> actOnClick = {Label4[1],
                                        Label8,
                                        Image6,
                                        Image2,
                                        m_mediaPanel->closeLabel(0),
                                        m_mediaPanel->closeLabel(1)};
    for (QWidget* control : actOnClick)
        ClickableControl::make(control);
    // Ending a listing from its timing label is left to the pointer and assistive tools: a
    // stray key press must not end the program.
    ClickableControl::make(Label11, ClickableControl::Gesture::DoubleClick);
    KeyboardAccess::pressButtonsWithEnter(this);
    KeyboardAccess::arrowsSelectWithin({Option1, Option2});

    // The media panel stands for its controls from top to bottom, between its two labels.
    QList<QWidget*> order;
    for (QWidget* control : tabOrder) {
        if (control != m_mediaPanel) {
            order.append(control);
            continue;
        }
        order.append(m_mediaPanel->closeLabel(0));
        for (QWidget* inside : m_mediaPanel->findChildren<QWidget*>()) {
            const bool closeLabel =
                inside == m_mediaPanel->closeLabel(0) || inside == m_mediaPanel->closeLabel(1);
            if (!closeLabel && (inside->focusPolicy() & Qt::TabFocus))
                order.append(inside);
        }
        order.append(m_mediaPanel->closeLabel(1));
    }
    KeyboardAccess::setTabOrder(order);
}

bool MainWindowCore::focusNextPrevChild(bool next)
{
    return KeyboardAccess::focusNextInView(this, next);
}

void MainWindowCore::setOuterWidthTwips(int twips)
{
    const int frame = frameGeometry().width() - geometry().width();
    resize(std::max(qRound(twips / 15.0) - frame, 1), height());
}

QString MainWindowCore::selectedText(int position) const
{
    return QStringLiteral("Selected: ") + QString::number(position + 1);
}

// The process's current folder, by its bytes; the home folder, then the root, when it can no
// longer be read (it was removed, or moved out of reach).
static QByteArray startFolder()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (!error && isFolderPath(QByteArray(current.c_str())))
        return QByteArray(current.c_str());
    const QByteArray home = QFile::encodeName(QDir::homePath());
    if (home.startsWith('/') && isFolderPath(home))
        return home;
    return QByteArrayLiteral("/");
}

void MainWindowCore::Form_Load()
{
    const QList<Volume> volumes = m_volumeWatch.mounted();
    m_volumeWatch.ask(volumes);
    Drive1->setVolumes(volumes);
    const QByteArray current = startFolder();
    const qsizetype holder = volumeHolding(volumes, current);
    Drive1->selectQuietly(int(holder));
    if (holder >= 0)
        Dir1->setVolumeRoot(volumes[holder].rootPath);
    {
        const QSignalBlocker quiet(Dir1);
        Dir1->setPath(current);
    }
    Dir1_Change();
}

void MainWindowCore::setState(WindowState state)
{
    m_state = state;
    updateActions();
    showState(state);
}

void MainWindowCore::updateActions()
{
    const bool listing = m_state == WindowState::Listing;
    Dir1->setVisible(m_state != WindowState::VolumeUnavailable);
    m_stopListing->setVisible(listing);
    m_stopShortcut->setEnabled(listing);
    // A listing runs once per visit of a parent folder: to list again, choose another and back.
    List_Folders->setEnabled(m_state == WindowState::Empty);
    CreateTextFiles->setEnabled(m_state == WindowState::Listed);
    Label9Com->setEnabled(m_state == WindowState::Listed);
    // While a walk runs, nothing may change the parent folder or read the listing.
    const QList<QWidget*> heldWhileListing = {Drive1, Dir1,  Frame1, Frame2,
                                              Frame3, Text1, Text2,  Image6};
    for (QWidget* control : heldWhileListing)
        control->setEnabled(!listing);
    Label8->setEnabled(m_fileNameToggleOffered); // not while maximized
}

// The Empty state: no listing, no totals or selection, listing enabled.
void MainWindowCore::emptyModel()
{
    emptyListingLists();
    for (int i : {0, 1, 3, 4, 6, 2})
        Label1[std::size_t(i)]->setText(QString());
    Text1->clearPath();
    Text2->clearPath();
    Label1[5]->setText(QString());
    Label11->setText(kIdleTime);
    setState(WindowState::Empty);
}

void MainWindowCore::Dir1_Change()
{
    m_parentFolder = Dir1->path();
    Label2->setText(displayText(m_parentFolder));
    const qsizetype holder = volumeHolding(Drive1->volumes(), m_parentFolder);
    if (holder >= 0)
        m_folderOnVolume.insert(Drive1->volumes()[holder].rootPath, m_parentFolder);
    emptyModel();
    ShowDriveLabel();
}

void MainWindowCore::ShowDriveLabel()
{
    CurrentDrive = Drive1->currentText();
    Label4[3]->setText(driveLine(CurrentDrive, Drive1->currentVolume()));
}

// Opens the volume's last folder in the folder box; false (device unavailable) when the volume
// cannot be read.
bool MainWindowCore::setFolderBoxToDrive(const Volume& volume)
{
    if (!presumedListable(volume))
        return false;
    Dir1->setVolumeRoot(volume.rootPath);
    Dir1->setPath(m_folderOnVolume.value(volume.rootPath, volume.rootPath));
    return true;
}

void MainWindowCore::Drive1_Change()
{
    // Read again: since the box was filled it may have been unmounted or lost its medium. The
    // last answer decides now; the volume is asked again, and an answer that differs changes the
    // drive once more (volumeAnswered), so the window never waits on it.
    const QList<Volume> mounted = m_volumeWatch.mounted();
    const Volume volume = volumeNow(mounted, Drive1->currentVolume());
    for (const Volume& stillMounted : mounted) {
        if (stillMounted.rootPath == volume.rootPath)
            m_volumeWatch.ask({stillMounted});
    }
    m_awaitedVolume = volume.rootPath;
    m_folderBeforeDrive = Dir1->path();
    showDrive(volume);
}

void MainWindowCore::volumeAnswered(const QByteArray& rootPath, VolumeAnswer answer)
{
    Drive1->setAnswer(rootPath, answer);
    if (rootPath != m_awaitedVolume || rootPath != Drive1->currentVolume().rootPath)
        return;
    m_awaitedVolume.clear();
    // A listing started meanwhile keeps its volume; the user can stop it.
    const Volume volume = Drive1->currentVolume();
    const bool unavailable = m_state == WindowState::VolumeUnavailable;
    if (presumedListable(volume) != unavailable || isListing())
        return;
    if (!presumedListable(volume)) {
        // As had it said so when chosen: the folder before the change stays the parent folder.
        const QSignalBlocker quiet(Dir1);
        Dir1->setPath(m_folderBeforeDrive);
    }
    showDrive(volume);
}

void MainWindowCore::showDrive(const Volume& volume)
{
    // Each drive-change step runs whether the one before failed or not: for a volume that cannot
    // be listed, making it current hides the folder box and disables listing, the next step shows
    // and enables them again, and setting the folder box to it hides and disables them once more.
    // Only the end shows, so the state says it once, after the folder-change steps.
    const bool listable = setFolderBoxToDrive(volume);
    Dir1_Change();
    if (!listable)
        setState(WindowState::VolumeUnavailable);
}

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
    // The counts stay true while a message below waits for the user.
    showWalkProgress(result.store ? result.store->folderCount() : 0,
                     result.store ? result.store->fileCount() : 0, {});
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
        for (int i = 0; i < int(Label4.size()); ++i)
            if (watched == Label4[std::size_t(i)])
                Label4_Click(i);
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindowCore::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit programEnd();
}

ListingSnapshot MainWindowCore::snapshot() const
{
    static const EntryList kNone;
    const auto lists = listingLists();
    auto orNone = [](const ListEntries* list) -> const ListEntries& {
        return list ? *list : kNone;
    };
    return {Label4[3]->text(), m_parentFolder,   orNone(lists[0]),
            orNone(lists[1]),  orNone(lists[2]), orNone(lists[3])};
}

void MainWindowCore::CreateTextFiles_Click()
{
    const WritingTicks ticks = m_reports.CreateTextFiles(
        snapshot(), reportEdition(),
        [this](const QString& caption, bool visible) { setWritingStatus(caption, visible); });
    if (ticks.start)
        TickMarks[3] = *ticks.start;
    if (ticks.end)
        TickMarks[4] = *ticks.end;
}

void MainWindowCore::Label4_Click(int index)
{
    if (!Label4[std::size_t(index)]->isEnabled())
        return;
    m_reports.Label4_Click(index);
}

OpenMode MainWindowCore::mode() const
{
    return Option1->isChecked() ? OpenMode::Open : OpenMode::Locate;
}

void MainWindowCore::searchNames(SearchKind kind)
{
    bFolderSearch = kind == SearchKind::Folders;
    List5->clear();
    Label1[7]->setText(QString());
    const QString text = srchFolder->text();
    if (text.isEmpty())
        return;
    static const EntryList kNone;
    const auto* searched =
        dynamic_cast<const EntryList*>(listingLists()[kind == SearchKind::Folders ? 1 : 3]);
    auto results =
        std::make_shared<SearchResults>(SearchResults::search(searched ? *searched : kNone, text));
    List5->showEntries(results);
    Label1[7]->setText(searchCountCaption(kind, results->count()));
    searchDone(kind);
}

std::optional<qsizetype> MainWindowCore::selectedResultIndex() const
{
    return resultLineIndex(List5->entry(List5->listIndex()), selectableRows(bFolderSearch));
}

void MainWindowCore::List5_Click()
{
    selectResultLine();
}

bool MainWindowCore::selectResultLine()
{
    const auto index = selectedResultIndex();
    if (index)
        selectResult(bFolderSearch, *index);
    return index.has_value();
}

void MainWindowCore::List5_DblClick()
{
    // A line that names no entry the lists can select acts on nothing, not on what the lists
    // had selected before.
    if (!selectedResultIndex())
        return;
    m_mediaPanel->closePlayer();
    // A double-click on the line already selected follows no click, and the lists may have
    // moved since: select the line's item again, so that Text1 or Text2 shows what is acted on.
    selectResultLine();
    const QByteArray path = resultPath(bFolderSearch);
    if (path.isEmpty())
        return;
    actOnItem(resultAction(mode(), bFolderSearch, path), path, m_services.shell, *m_mediaPanel);
}

void MainWindowCore::List5_MouseMove()
{
    List5->setToolTip(List5->listIndex() < 0 ? QString() : List5->entryText(List5->listIndex()));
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
    hide();
    emit chooserRequested();
}

void MainWindowCore::beginFileDoubleClick(const QByteArray& path)
{
    m_mediaPanel->closePlayer();
    Text2->setPath(path);
}

void MainWindowCore::pathOfFilez(const QByteArray& filename)
{
    const ItemAction action = fileAction(mode(), filename);
    actOnItem(action, action == ItemAction::Reveal ? filename : Text2->path(), m_services.shell,
              *m_mediaPanel);
}

void MainWindowCore::setLayoutControls(const LayoutControls& controls, const LayoutDesign& design)
{
    m_layoutControls = controls;
    m_layoutDesign = &design;
    Frame1->setGeometry(design.searchSection);
    Form_Resize();
}

FormState MainWindowCore::formState() const
{
    // A maximized window that is minimized keeps both flags: minimized wins.
    if (isMinimized())
        return FormState::Minimized;
    return isMaximized() ? FormState::Maximized : FormState::Normal;
}

void MainWindowCore::Form_Resize()
{
    if (!m_layoutDesign)
        return;
    const FormLayout layout = formLayout(*m_layoutDesign, formState(), frameGeometry().size());
    Frame3->setGeometry(layout.Frame3);
    Frame2->setGeometry(layout.Frame2);
    Frame4->setGeometry(layout.Frame4);
    m_layoutControls.filePathList->setGeometry(layout.filePathList);
    m_mediaPanel->setGeometry(layout.mediaPanel);
    Label5->setGeometry(layout.Label5);
    Label1[6]->setGeometry(layout.Label1_6);
    Text1->setGeometry(layout.Text1);
    Text2->setGeometry(layout.Text2);
    m_layoutControls.folderSizeList->setGeometry(layout.folderSizeList);
    m_layoutControls.fileNameList->setGeometry(layout.fileNameList);
    m_fileNameToggleOffered = layout.label8Enabled;
    updateActions();
    Label10->setGeometry(layout.Label10);
    Image3->setGeometry(layout.Image3);
    Image4->setGeometry(layout.Image4);
    if (layout.showGoToPanel && m_layoutControls.goToPanel)
        m_layoutControls.goToPanel->show();
}

void MainWindowCore::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void MainWindowCore::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void MainWindowCore::Label8_Click()
{
    if (!Label8->isEnabled())
        return;
    showFileNamePanel(Label8->text() == kShowFileNames);
}

void MainWindowCore::showFileNamePanel(bool show)
{
    setOuterWidthTwips(show ? kWideTwips : kNarrowTwips);
    Label8->setText(show ? kHideFileNames : kShowFileNames);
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
    for (const char* line : kLines)
        text += QString::fromUtf8(line) + QStringLiteral("\r\n");
    m_services.dialogs.message(text, MessageIcon::Information);
}

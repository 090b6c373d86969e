/*
 * Runs the main window on four grids bound to columns of one shared ListingStore, where the same
 * row names one folder in MSFlexGrid1 and MSFlexGrid2 and one file in MSFlexGrid3 and MSFlexGrid4.
 * Click handlers move the partner grid to the clicked row and fill Text1 or Text2, which later
 * actions read. Moving a row by code runs no click handling, so goTo() calls the handler itself
 * and selectResult() sets the path box on its own. A listing passes through beginListing(),
 * emptyListingLists() and showListing(), and showState() swaps the picture for the go-to panel
 * once it is done.
 */
#include "TavrolinMSF.h"

#include "Dialogs.h"
#include "DisplayText.h"
#include "DriveBox.h"
#include "EntryListModel.h"
#include "FlexGrid.h"
#include "FolderBox.h"
#include "GoToBox.h"
#include "GoToNumber.h"
#include "KeyboardAccess.h"
#include "ListBox.h"
#include "MediaPlayerPanel.h"
#include "PathBox.h"
#include "Shell.h"

#include <QLabel>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <limits>

TavrolinMSF::TavrolinMSF(Services services, QWidget* parent)
    : MainWindowCore(services,
                     {QStringLiteral("TAVROLIN (Long Version)"),
                      QStringLiteral(" Set Option &&  Double Click Folder or File to open"),
                      QStringLiteral("Frame6"), QStringLiteral("new"),
                      std::numeric_limits<int>::max()},
                     parent)
{
    // The design size; the user may resize and maximize.
    resize(699, 561);
    MSFlexGrid2 = listingControl<FlexGrid>(this, QStringLiteral("MSFlexGrid2"),
                                           QStringLiteral("Folders with their size"));
    // A tiny grid behind the folder-size grid holds the folder paths for the other handlers.
    MSFlexGrid1 = listingControl<FlexGrid>(this, QStringLiteral("MSFlexGrid1"),
                                           QStringLiteral("Folders with their path"));
    MSFlexGrid1->setFocusPolicy(Qt::NoFocus);
    MSFlexGrid3 = listingControl<FlexGrid>(Frame2, QStringLiteral("MSFlexGrid3"),
                                           QStringLiteral("Files with their path"));
    MSFlexGrid4 = listingControl<FlexGrid>(Frame3, QStringLiteral("MSFlexGrid4"),
                                           QStringLiteral("File names"));
    const QColor info = infoColour();
    MSFlexGrid2->setNormalColours(Qt::white, Qt::black);
    MSFlexGrid2->setAreaBelowRows(Qt::white);
    MSFlexGrid3->setNormalColours(Qt::white, Qt::black);
    MSFlexGrid3->setAreaBelowRows(info);
    MSFlexGrid4->setNormalColours(Qt::white, Qt::black);
    MSFlexGrid4->setAreaBelowRows(Qt::white);

    // The grid edition carries two list boxes that nothing shows or reads.
    for (const char* name : {"List3", "List4"}) {
        // The hidden frame is the parent of the list box, so the box stays out of sight without
        // being hidden itself, and the window destroys both.
        auto* holder = new QFrame(this);
        holder->hide();
        (new ListBox(holder))->setObjectName(QString::fromLatin1(name));
    }

    Label12 = new QLabel(QStringLiteral(" Pl. wait... "), Frame4);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setGeometry(470, 34, 220, 20);
    Label12->hide();

    Frame5 = new QFrame(this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    Frame5->setFrameShape(QFrame::Box);
    // Each row carries the addresses of the member pointers for its button and box, which the loop
    // fills in. The accessible names are read here, so the grids must have been created already.
    const struct {
        QPushButton** button;
        const char* name;
        const char* caption;
        QLineEdit** box;
        const char* boxName;
        const char* value;
        QString list; // the list it goes to, as a screen reader names it
    } goTo[] = {{&GoToFolder, "GoToFolder", "Go To Folder at #", &Text4, "Text4", "3",
                 MSFlexGrid2->accessibleName()},
                {&GoToFilePath, "GoToFilePath", "Go To File at #", &Text3, "Text3", "120",
                 MSFlexGrid3->accessibleName()},
                {&GoToFile, "GoToFile", "Go To File at #", &Text5, "Text5", "13",
                 MSFlexGrid4->accessibleName()}};
    // The rows start at y = 4, 32 and 60, that is 24 pixels of height and a gap of 4. The last one
    // ends at 84, inside the panel's height of 90.
    int y = 4;
    for (const auto& row : goTo) {
        auto* button = new QPushButton(QString::fromLatin1(row.caption), Frame5);
        button->setObjectName(QString::fromLatin1(row.name));
        button->setGeometry(4, y, 110, 24);
        auto* box = new GoToBox(QString::fromLatin1(row.value), Frame5);
        box->setObjectName(QString::fromLatin1(row.boxName));
        box->setAccessibleName(QString::fromLatin1(row.caption));
        // The two file buttons read the same: the description tells them apart.
        const QString goesTo = QStringLiteral("Goes to the entry of this number in the list: ");
        button->setAccessibleDescription(goesTo + row.list);
        box->setAccessibleDescription(QStringLiteral("The number of the entry to go to in the "
                                                     "list: ") +
                                      row.list);
        box->setGeometry(118, y, 48, 24);
        // The row is recognized by the member it fills. Its button and box take the colour that
        // MSFlexGrid3 has below its rows, which ties them to that grid.
        if (row.button == &GoToFilePath) {
            QPalette colours = button->palette();
            colours.setColor(QPalette::Button, info);
            colours.setColor(QPalette::Base, info);
            button->setPalette(colours);
            box->setPalette(colours);
        }
        // Enter in the box goes through the button's click, so both ways run the same handler.
        KeyboardAccess::onEnter(box, [button] { button->click(); });
        *row.button = button;
        *row.box = box;
        y += 28;
    }
    // The same rectangle as Image1 gets below: showState() puts one in the place of the other.
    Frame5->setGeometry(8, 298, 172, 90);
    Frame5->hide();

    // The panel must exist before setLayoutControls(), which lays it out at once.
    m_mediaPanel = new MediaPlayerPanel({QStringLiteral("Frame7"), QStringLiteral("Label13"),
                                         QStringLiteral("Click to Close"), QStringLiteral("Close")},
                                        Frame2);
    m_mediaPanel->hide();

    connect(MSFlexGrid1, &FlexGrid::Click, this, &TavrolinMSF::MSFlexGrid1_Click);
    connect(MSFlexGrid2, &FlexGrid::Click, this, &TavrolinMSF::MSFlexGrid2_Click);
    connect(MSFlexGrid3, &FlexGrid::Click, this, &TavrolinMSF::MSFlexGrid3_Click);
    connect(MSFlexGrid4, &FlexGrid::Click, this, &TavrolinMSF::MSFlexGrid4_Click);
    connect(MSFlexGrid2, &FlexGrid::LeaveCell, this, &TavrolinMSF::MSFlexGrid2_LeaveCell);
    connect(MSFlexGrid3, &FlexGrid::LeaveCell, this, &TavrolinMSF::MSFlexGrid3_LeaveCell);
    connect(MSFlexGrid4, &FlexGrid::LeaveCell, this, &TavrolinMSF::MSFlexGrid4_LeaveCell);
    connect(MSFlexGrid2, &FlexGrid::DblClick, this, &TavrolinMSF::MSFlexGrid2_DblClick);
    connect(MSFlexGrid3, &FlexGrid::DblClick, this, &TavrolinMSF::MSFlexGrid3_DblClick);
    connect(MSFlexGrid4, &FlexGrid::DblClick, this, &TavrolinMSF::MSFlexGrid4_DblClick);
    connect(MSFlexGrid2, &FlexGrid::MouseDown, this, &TavrolinMSF::MSFlexGrid2_MouseDown);
    connect(MSFlexGrid3, &FlexGrid::MouseDown, this, &TavrolinMSF::MSFlexGrid3_MouseDown);
    connect(GoToFolder, &QPushButton::clicked, this, &TavrolinMSF::GoToFolder_Click);
    connect(GoToFilePath, &QPushButton::clicked, this, &TavrolinMSF::GoToFilePath_Click);
    connect(GoToFile, &QPushButton::clicked, this, &TavrolinMSF::GoToFile_Click);
    buildItemMenus(
        ReportEdition::Grid,
        {{QStringLiteral("ShowSerialNo3"), [this] { ShowSerialNo3_Click(); }},
         {QStringLiteral("FolderPathName"), [this] { FolderPathName_Click(); }},
         {QStringLiteral("SaveMSFlexGrid2Contents"), [this] { SaveMSFlexGrid2Contents_Click(); }},
         {QStringLiteral("CopyFolders"), [this] { CopyFolders_Click(); }},
         {QStringLiteral("SaveMSFlexGrid3Contents"), [this] { SaveMSFlexGrid3Contents_Click(); }},
         {QStringLiteral("SaveFileTo_MSF3"), [this] { SaveFileTo_MSF3_Click(); }}});

    Drive1->setGeometry(8, 8, 170, 24);
    Dir1->setGeometry(8, 36, 170, 230);
    Label3->setGeometry(8, 396, 170, 16);
    Label2->setGeometry(8, 412, 170, 30);
    findChild<QWidget*>(QStringLiteral("Frame6"))->move(8, 270);
    Image1->setGeometry(8, 298, 172, 90);
    Label6->setGeometry(184, 22, 182, 20);
    Label6->lower();
    Label1[0]->setGeometry(188, 24, 100, 16);
    Label1[5]->setGeometry(290, 24, 74, 16);
    // The grid stays a visible 4 by 4 pixel widget, lowered behind its siblings, while its current
    // row still supplies the folder path.
    MSFlexGrid1->setGeometry(190, 60, 4, 4);
    MSFlexGrid1->lower();
    Label1[1]->hide();
    // Frame5 goes in as the go-to panel, so Form_Resize() can also show it when the layout asks
    // for it.
    setLayoutControls({MSFlexGrid2, MSFlexGrid3, MSFlexGrid4, Frame5}, gridEditionDesign());

    // Tab leaves a grid instead of moving through its rows.
    for (FlexGrid* grid : {MSFlexGrid1, MSFlexGrid2, MSFlexGrid3, MSFlexGrid4})
        grid->setTabKeyNavigation(false);
    finishKeyboardAccess({Drive1,       Dir1,         List5,       srchFolder,   SearchFolders,
                          SearchFiles,  Option1,      Option2,     GoToFolder,   Text4,
                          GoToFilePath, Text3,        GoToFile,    Text5,        MSFlexGrid2,
                          MSFlexGrid3,  m_mediaPanel, MSFlexGrid4, List_Folders, CreateTextFiles,
                          Label9Com,    Label8,       Image6,      Image2,       Text1,
                          Text2,        Label4[1]});
}

void TavrolinMSF::emptyListingLists()
{
    for (FlexGrid* grid : {MSFlexGrid1, MSFlexGrid2, MSFlexGrid3, MSFlexGrid4})
        grid->clear();
    m_store.reset();
}

// List_Folders_Click() calls this before the grids are emptied, so a listing starts from these
// column widths whatever they were before.
void TavrolinMSF::beginListing()
{
    MSFlexGrid1->setColWidth(10000);
    MSFlexGrid2->setColWidth(10000);
    MSFlexGrid3->setColWidth(20000);
    MSFlexGrid4->setColWidth(10000);
}

void TavrolinMSF::MSFlexGrid1_Click()
{
    MSFlexGrid1->setToolTip(displayText(MSFlexGrid1->text()));
    Label1[1]->setText(selectedText(MSFlexGrid1->row()));
    Text1->setPath(MSFlexGrid1->text());
}

// Moves the partner to the clicked row. When the partner has no such row, the label keeps its
// former text. The partner's own click handler does not run, so the two file grids do not call
// each other in a circle.
void TavrolinMSF::followInPartner(FlexGrid* clicked, FlexGrid* partner, QLabel* selectionLabel)
{
    const int r = clicked->row();
    if (partner->setRow(r))
        selectionLabel->setText(selectedText(r));
}

void TavrolinMSF::MSFlexGrid2_Click()
{
    // The colour stays on the cell until MSFlexGrid2_LeaveCell() puts white back.
    MSFlexGrid2->setCellColours(QColor(0, 128, 0), Qt::white);
    const int r = MSFlexGrid2->row();
    // MSFlexGrid1 has to move first: the tooltip and Text1 below take the folder path from its
    // current row, as MSFlexGrid2 holds just the size line.
    const bool partnerHasRow = MSFlexGrid1->setRow(r);
    MSFlexGrid2->setRowSel(r);
    if (partnerHasRow)
        Label1[5]->setText(selectedText(r));
    MSFlexGrid2->setToolTip(displayText(MSFlexGrid1->text()));
    Text1->setPath(MSFlexGrid1->text());
}

void TavrolinMSF::MSFlexGrid3_Click()
{
    MSFlexGrid3->setCellColours(palette().color(QPalette::Highlight), Qt::white);
    MSFlexGrid3->setToolTip(displayText(MSFlexGrid3->text()));
    followInPartner(MSFlexGrid3, MSFlexGrid4, Label1[6]);
    Text2->setPath(MSFlexGrid3->text());
}

void TavrolinMSF::MSFlexGrid4_Click()
{
    MSFlexGrid4->setCellColours(palette().color(QPalette::Highlight), Qt::white);
    // MSFlexGrid3 must be on the clicked row before its text is read below, for it holds the whole
    // path while this grid holds the name.
    followInPartner(MSFlexGrid4, MSFlexGrid3, Label1[2]);
    MSFlexGrid4->setToolTip(displayText(MSFlexGrid3->text()));
    Text2->setPath(MSFlexGrid3->text());
}

// No row is passed to setCellColours(), so this relies on the signal arriving while the cell being
// left is still the current one.
void TavrolinMSF::MSFlexGrid2_LeaveCell()
{
    MSFlexGrid2->setCellColours(Qt::white, Qt::black);
}

void TavrolinMSF::MSFlexGrid3_LeaveCell()
{
    // This grid goes back to the info colour where the other two go back to white.
    MSFlexGrid3->setCellColours(infoColour(), Qt::black);
}

void TavrolinMSF::MSFlexGrid4_LeaveCell()
{
    MSFlexGrid4->setCellColours(Qt::white, Qt::black);
}

// Both sources of the path, Text1 and the current row of MSFlexGrid1, are filled by
// MSFlexGrid2_Click(), so the double-click counts on the click before it.
void TavrolinMSF::MSFlexGrid2_DblClick()
{
    if (mode() == OpenMode::Locate)
        m_services.shell.revealItem(Text1->path());
    else
        m_services.shell.openItem(MSFlexGrid1->text());
    MSFlexGrid1->setRow(MSFlexGrid2->row());
}

void TavrolinMSF::MSFlexGrid3_DblClick()
{
    beginFileDoubleClick(MSFlexGrid3->text());
    pathOfFilez(MSFlexGrid3->text());
}

void TavrolinMSF::MSFlexGrid4_DblClick()
{
    // The file-name grid's click moved the file paths to its row.
    beginFileDoubleClick(MSFlexGrid3->text());
    // This opens the path in Text2, which MSFlexGrid4_Click() has filled from the same row.
    OpenSelectedFile();
}

// Acts on the path in Text2 and not on a grid's current row, so whatever fills Text2 decides which
// file is opened.
void TavrolinMSF::OpenSelectedFile()
{
    pathOfFilez(Text2->path());
}

void TavrolinMSF::FillFolderSizeList()
{
    MSFlexGrid2->bind(m_store, ListingColumn::FolderSizes);
}

void TavrolinMSF::FillFileNameList()
{
    MSFlexGrid4->bind(m_store, ListingColumn::FileNames);
}

void TavrolinMSF::showListing(const WalkResult& result)
{
    // Kept as a member because the two Fill functions bind their grids from it.
    m_store = result.store;
    MSFlexGrid1->bind(m_store, ListingColumn::FolderPaths);
    MSFlexGrid3->bind(m_store, ListingColumn::FilePaths);
    FillFolderSizeList();

    // The rows are counted before a placeholder can be added, so a listing without folders reads 0
    // and not 1.
    Label1[0]->setText(QStringLiteral("Total Folders: ") + QString::number(MSFlexGrid1->rows()));
    const QString files = QString::number(MSFlexGrid3->rows());
    Label1[3]->setText(QStringLiteral("Total Files with path: ") + files);
    Label1[4]->setText(QStringLiteral("Total Files: ") + files);

    // Moving the current row by code runs no click handling, so the path boxes stay empty.
    const std::pair<FlexGrid*, QLabel*> firstRows[] = {{MSFlexGrid1, Label1[1]},
                                                       {MSFlexGrid2, Label1[5]},
                                                       {MSFlexGrid3, Label1[6]},
                                                       {MSFlexGrid4, Label1[2]}};
    // MSFlexGrid4 has no rows yet at this point, but its label still gets the text for the first
    // position.
    for (const auto& [grid, label] : firstRows) {
        grid->setRow(0);
        label->setText(selectedText(0));
    }

    if (FolderCount < 1) {
        // Both folder grids get the placeholder, so their rows stay paired: row 0 in one belongs
        // to row 0 in the other.
        MSFlexGrid1->addItem("NO FOLDER FOUND");
        MSFlexGrid2->addItem("NO FOLDER FOUND");
        Label1[1]->setText(QString());
        Label1[5]->setText(QString());
    } else {
        Label1[0]->setText(QStringLiteral("Total Folders: ") +
                           QString::number(MSFlexGrid1->rows()));
        FolderCount = 0;
    }
    FillFileNameList();
}

void TavrolinMSF::showState(WindowState state)
{
    // After a listing the go-to panel takes the picture's place; a listing under way leaves both
    // as they are (a maximized window shows the panel at any time).
    if (state == WindowState::Listing)
        return;
    // Any state but Listed brings the picture back, since the go-to panel is of use only with rows
    // to go to. The two widgets share one rectangle, so they are switched together.
    const bool listed = state == WindowState::Listed;
    Image1->setVisible(!listed);
    Frame5->setVisible(listed);
}

// searchNames() picks its column by position, 1 for folders and 3 for files, so the order must
// stay. The pointers own nothing and hold only as long as the grids keep these entries.
std::array<const ListEntries*, 4> TavrolinMSF::listingLists() const
{
    return {MSFlexGrid1->entryModel()->entries().get(), MSFlexGrid2->entryModel()->entries().get(),
            MSFlexGrid3->entryModel()->entries().get(), MSFlexGrid4->entryModel()->entries().get()};
}

void TavrolinMSF::setWritingStatus(const QString& caption, bool visible)
{
    // The caption is set before the label appears, so no earlier text flashes up.
    Label12->setText(caption);
    Label12->setVisible(visible);
}

void TavrolinMSF::rightClicked(FlexGrid* grid, QMenu* menu, Qt::MouseButton button, QPoint position)
{
    // The current row stays: the menu acts on the row of the last left click.
    if (button == Qt::RightButton && GetRClickedItem(grid, position) != -1)
        PopupMenu(menu, grid->viewport()->mapToGlobal(position));
}

void TavrolinMSF::MSFlexGrid2_MouseDown(Qt::MouseButton button, QPoint position)
{
    rightClicked(MSFlexGrid2, mnuPopUp2, button, position);
}

void TavrolinMSF::MSFlexGrid3_MouseDown(Qt::MouseButton button, QPoint position)
{
    rightClicked(MSFlexGrid3, mnuPopUp, button, position);
}

int TavrolinMSF::selectedFolderPosition() const
{
    return MSFlexGrid2->row();
}

// Looks the path up by MSFlexGrid2's row, as MSFlexGrid1 may stand on another one: searchDone()
// moves MSFlexGrid2 alone.
QByteArray TavrolinMSF::selectedFolderPath() const
{
    return MSFlexGrid1->textAt(MSFlexGrid2->row());
}

QByteArray TavrolinMSF::selectedFolderEntry() const
{
    return MSFlexGrid2->text();
}

int TavrolinMSF::selectedFilePosition() const
{
    return MSFlexGrid3->row();
}

QByteArray TavrolinMSF::selectedFilePath() const
{
    return MSFlexGrid3->text();
}

// Uses MSFlexGrid3's row for the same reason: after a file search MSFlexGrid4 stands on its last
// row, whatever file is current in MSFlexGrid3.
QByteArray TavrolinMSF::selectedFileName() const
{
    return MSFlexGrid4->textAt(MSFlexGrid3->row());
}

// Takes the user to the entry whose number, counted from 1, is in the box. The handler passed in
// must be the one of the same grid, because it reads that grid's current row.
void TavrolinMSF::goTo(const QLineEdit* box, FlexGrid* grid, void (TavrolinMSF::*click)())
{
    const std::optional<std::int32_t> k = goToNumber(box->text());
    // The user's 3 becomes row 2. Text that gives no number becomes -1 and fails the check below
    // like an entered 0. Subtracting in 64 bits keeps the smallest 32-bit number from overflowing.
    const qint64 n = k ? qint64(*k) - 1 : -1;
    // With 10 rows, numbers 1 to 10 give rows 0 to 9 and pass, while 11 gives 10 and is refused.
    // On refusal the grid and the path boxes stay as they were.
    if (n < 0 || n >= grid->rows()) {
        m_services.dialogs.message(QStringLiteral("You can enter cell number between 1 and ") +
                                       QString::number(grid->rows()) + QStringLiteral(" only."),
                                   MessageIcon::Exclamation);
        return;
    }
    grid->setTopRow(int(n));
    // Setting the row runs no click handling, so the handler is called by hand afterwards. It
    // needs the new row to be current, as it colours that cell and reads its path.
    grid->setRow(int(n));
    (this->*click)();
}

void TavrolinMSF::GoToFolder_Click()
{
    goTo(Text4, MSFlexGrid2, &TavrolinMSF::MSFlexGrid2_Click);
}

void TavrolinMSF::GoToFilePath_Click()
{
    goTo(Text3, MSFlexGrid3, &TavrolinMSF::MSFlexGrid3_Click);
}

void TavrolinMSF::GoToFile_Click()
{
    // The file-name grid comes into view first, whatever the number turns out to be.
    if (formState() == FormState::Normal)
        showFileNamePanel(true);
    goTo(Text5, MSFlexGrid4, &TavrolinMSF::MSFlexGrid4_Click);
}

// Does by hand what a click would do for the path box, because moving rows by code triggers no
// handler. The index must lie below selectableRows(), which also keeps the conversion to int
// within range.
void TavrolinMSF::selectResult(bool folders, qsizetype index)
{
    FlexGrid* paths = folders ? MSFlexGrid1 : MSFlexGrid3;
    FlexGrid* partner = folders ? MSFlexGrid2 : MSFlexGrid4;
    paths->setRow(int(index));
    partner->setRow(int(index));
    if (folders) {
        MSFlexGrid2->setRowSel(int(index));
        // The chosen folder shows as the grid's selected row, where the user can see it.
        MSFlexGrid2->showCurrentRowSelected();
        MSFlexGrid2->scrollToRow(int(index));
    } else {
        // Both file grids scroll, so the path and the name of the result come into view together.
        // For folders MSFlexGrid1 is left out, as it lies hidden behind the other.
        MSFlexGrid3->scrollToRow(int(index));
        MSFlexGrid4->scrollToRow(int(index));
    }
    (folders ? Text1 : Text2)->setPath(paths->text());
}

// Reads the path box and not the grid, so selectResult() must have filled it for this result
// first, as List5_DblClick() makes sure.
QByteArray TavrolinMSF::resultPath(bool folders) const
{
    return (folders ? Text1 : Text2)->path();
}

void TavrolinMSF::searchDone(SearchKind kind)
{
    // The search visits the rows by moving the current row, so it ends on the last one.
    FlexGrid* searched = kind == SearchKind::Folders ? MSFlexGrid2 : MSFlexGrid4;
    // A grid of 10 rows ends on row 9, and an empty one is left alone. No click handler runs, so
    // the path boxes and the partner grid stay where they were.
    if (searched->rows() > 0)
        searched->setRow(searched->rows() - 1);
}

// A result must have a row in both grids of its pair, so the shorter one sets the limit: 40 paths
// with no names bound yet give 0.
qsizetype TavrolinMSF::selectableRows(bool folders) const
{
    return folders ? std::min(MSFlexGrid1->rows(), MSFlexGrid2->rows())
                   : std::min(MSFlexGrid3->rows(), MSFlexGrid4->rows());
}

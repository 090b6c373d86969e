/*
 * Runs the main window on four list boxes, each bound to one column of a shared ListingStore. The
 * same index names one folder in List1 and List2, and one file in List3 and List4, so the handlers
 * carry an index from one list to its partner to find the path that belongs to a shown line.
 * Selecting by code also runs a list's click handling, which makes the order of binding and
 * selecting matter. The base class empties the lists before a walk, hands the result to
 * showListing() after it, and reaches the chosen items through the selected..., selectResult() and
 * resultPath() overrides.
 */
#include "Tavrolin.h"

#include "DriveBox.h"
#include "EntryListModel.h"
#include "FolderBox.h"
#include "ListBox.h"
#include "MediaPlayerPanel.h"
#include "PathBox.h"
#include "PathText.h"
#include "Picture.h"
#include "Shell.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

Tavrolin::Tavrolin(Services services, QWidget* parent)
    : MainWindowCore(services,
                     {QStringLiteral("TAVROLIN (Short Version)"),
                      QStringLiteral("Set Option &&  Double Click Folder or File to open"),
                      QStringLiteral("Frame5"), QStringLiteral("doc"), ListBox::kMaxEntries},
                     parent)
{
    // The design size; the user may resize and maximize.
    resize(703, 569);
    List2 = listingControl<ListBox>(this, QStringLiteral("List2"),
                                    QStringLiteral("Folders with their size"));
    // The folder paths are kept for the other handlers and never shown, whatever the window's
    // size.
    List1 = listingControl<ListBox>(this, QStringLiteral("List1"),
                                    QStringLiteral("Folders with their path"));
    List1->setFocusPolicy(Qt::NoFocus);
    List3 = listingControl<ListBox>(Frame2, QStringLiteral("List3"),
                                    QStringLiteral("Files with their path"));
    List4 = listingControl<ListBox>(Frame3, QStringLiteral("List4"), QStringLiteral("File names"));
    useInfoBackground(List3);

    Drive1->setGeometry(8, 8, 170, 24);
    Dir1->setGeometry(8, 36, 170, 254);
    Label3->setGeometry(8, 294, 170, 16);
    Label2->setGeometry(8, 310, 170, 32);
    Image1->setGeometry(8, 346, 80, 58);
    picture(this, QStringLiteral("Image5"), Artwork::TextFiles)->setGeometry(98, 346, 80, 58);
    findChild<QWidget*>(QStringLiteral("Frame5"))->move(8, 410);
    Label6->setGeometry(182, 21, 180, 20);
    Label6->lower();
    Label1[0]->setGeometry(186, 23, 100, 16);
    Label1[5]->setGeometry(288, 23, 72, 16);
    Label1[1]->setGeometry(186, 200, 100, 16);
    Label1[1]->lower();
    List1->setGeometry(720, 42, 200, 100);
    List1->hide();
    m_mediaPanel = new MediaPlayerPanel(
        {QStringLiteral("Frame6"), QStringLiteral("Label12"), QStringLiteral("Click to Close"), {}},
        Frame2);
    m_mediaPanel->hide();
    // This lays the window out at once, so the lists and m_mediaPanel are created above. The null
    // pointer stands for the go-to panel, which this edition does not have.
    setLayoutControls({List2, List3, List4, nullptr}, listEditionDesign());

    connect(List1, &ListBox::Click, this, &Tavrolin::List1_Click);
    connect(List2, &ListBox::Click, this, &Tavrolin::List2_Click);
    connect(List3, &ListBox::Click, this, &Tavrolin::List3_Click);
    connect(List4, &ListBox::Click, this, &Tavrolin::List4_Click);
    connect(List2, &ListBox::DblClick, this, &Tavrolin::List2_DblClick);
    connect(List3, &ListBox::DblClick, this, &Tavrolin::List3_DblClick);
    connect(List4, &ListBox::DblClick, this, &Tavrolin::List4_DblClick);
    connect(List2, &ListBox::MouseDown, this, &Tavrolin::List2_MouseDown);
    connect(List3, &ListBox::MouseDown, this, &Tavrolin::List3_MouseDown);
    buildItemMenus(ReportEdition::List,
                   {{QStringLiteral("ShowSerialNo"), [this] { ShowSerialNo_Click(); }},
                    {QStringLiteral("AbsoluteFileName"), [this] { AbsoluteFileName_Click(); }},
                    {QStringLiteral("SaveList2Contents"), [this] { SaveList2Contents_Click(); }},
                    {QStringLiteral("CopyFolders"), [this] { CopyFolders_Click(); }},
                    {QStringLiteral("SaveList3Contents"), [this] { SaveList3Contents_Click(); }},
                    {QStringLiteral("SaveFile_3"), [this] { SaveFile_3_Click(); }}});
    Image6->setToolTip(QStringLiteral("Go to Option Selection Screen"));

    finishKeyboardAccess(
        {Drive1,    Dir1,   List5,  srchFolder,   SearchFolders, SearchFiles,  Option1,
         Option2,   List2,  List3,  m_mediaPanel, List4,         List_Folders, CreateTextFiles,
         Label9Com, Label8, Image6, Image2,       Text1,         Text2,        Label4[1]});
}

// Clearing List4 matters to the next showListing(): List3_Click() stops early as long as List4 has
// no entries.
void Tavrolin::emptyListingLists()
{
    for (ListBox* list : {List1, List2, List3, List4})
        list->clear();
    m_store.reset();
}

void Tavrolin::List1_Click()
{
    Label1[1]->setText(selectedText(List1->listIndex()));
}

// List1 is read with List2's index and not its own, because a click on List2 does not move List1.
// The two lists must therefore keep the same order.
void Tavrolin::List2_Click()
{
    const int p = List2->listIndex();
    Label1[5]->setText(selectedText(p));
    List2->setToolTip(List2->entryText(p));
    Text1->setPath(List1->entry(p));
}

void Tavrolin::List3_Click()
{
    // Selecting p in List4 runs List4_Click() from within this handler, and that hands the same p
    // back to List3, where it is already current.
    const int p = List3->listIndex();
    Label1[6]->setText(selectedText(p));
    List3->setToolTip(List3->entryText(p));
    // Until the file names are filled the partner has no entry p: the handling ends here.
    if (!List4->setListIndex(p))
        return;
    Text2->setPath(List3->entry(p));
}

// Text2 is not set here: moving List3 runs List3_Click(), which fills it. The tooltip comes from
// List3 so that the bare name is explained by its whole path.
void Tavrolin::List4_Click()
{
    const int p = List4->listIndex();
    Label1[2]->setText(selectedText(p));
    List3->setListIndex(p);
    List4->setToolTip(List3->entryText(p));
}

void Tavrolin::List2_DblClick()
{
    // Locating takes the path from List1 by List2's index, while opening takes what Text1 holds,
    // which List2_Click() has filled.
    if (mode() == OpenMode::Locate)
        m_services.shell.revealItem(List1->entry(List2->listIndex()));
    else
        m_services.shell.openItem(Text1->path());
}

// Serves double-clicks on both file lists. It can read List3 in either case because List4_Click()
// has moved List3 to the same index.
void Tavrolin::fileDoubleClicked()
{
    beginFileDoubleClick(List3->entry(List3->listIndex()));
    OpenSelectedFile();
}

void Tavrolin::OpenSelectedFile()
{
    pathOfFilez(List3->entry(List3->listIndex()));
}

void Tavrolin::FillFileNameList()
{
    List4->bind(m_store, ListingColumn::FileNames);
}

void Tavrolin::showListing(const WalkResult& result)
{
    // The store is kept as a member because FillFileNameList() binds List4 from it later.
    m_store = result.store;
    List1->bind(m_store, ListingColumn::FolderPaths);
    List2->bind(m_store, ListingColumn::FolderSizes);
    List3->bind(m_store, ListingColumn::FilePaths);

    const QString files = QString::number(List3->listCount());
    Label1[3]->setText(QStringLiteral("Total Files with path: ") + files);
    Label1[4]->setText(QStringLiteral("Total Files: ") + files);

    const std::pair<ListBox*, QLabel*> firstEntries[] = {
        {List1, Label1[1]}, {List2, Label1[5]}, {List3, Label1[6]}, {List4, Label1[2]}};
    // List1 is bound before List2 is selected, so List2_Click() finds the path for Text1. List4 is
    // still empty, so List3_Click() ends at its partner check and leaves Text2 alone.
    for (const auto& [list, label] : firstEntries) {
        list->setListIndex(0);
        label->setText(selectedText(0));
    }

    // walkFinished() sets FolderCount before this call. The total is taken from it and not from
    // List1, whose number of entries is capped, so the total may exceed the lines shown.
    if (FolderCount > 0) {
        Label1[0]->setText(QStringLiteral("Total Folders: ") + QString::number(FolderCount));
        FolderCount = 0;
    } else {
        // Both folder lists get the placeholder line, which keeps their indexes paired.
        List1->addItem("NO FOLDER FOUND");
        List2->addItem("NO FOLDER FOUND");
        Label1[1]->setText(QString());
        Label1[5]->setText(QString());
        Label1[6]->setText(files);
    }
    // The names come last, after the first entries are selected. From here on List3_Click() finds
    // its partner entry and fills Text2.
    FillFileNameList();
}

// The order is a contract with searchNames(), which takes element 1 for folders and element 3 for
// files. The pointers own nothing and hold only as long as the lists keep these entries.
std::array<const ListEntries*, 4> Tavrolin::listingLists() const
{
    return {List1->entryModel()->entries().get(), List2->entryModel()->entries().get(),
            List3->entryModel()->entries().get(), List4->entryModel()->entries().get()};
}

int Tavrolin::GetRClickedItem(const QObject* control, QPoint position) const
{
    const auto* list = qobject_cast<const ListBox*>(control);
    if (!list)
        return -1;
    // Every edge counts: right and bottom are the neighbours' first pixels, as the rectangles
    // the hit test was made for end one past the entry. The upper entry wins a shared edge.
    for (int i = 0; i < list->listCount(); ++i) {
        // With an entry at top 0 and height 16, y = 16 still counts as this entry, although it is
        // the first pixel row of the next one. The scan goes upwards in index, so the first match
        // is the upper entry.
        const QRect item = list->itemRect(i);
        if (item.left() <= position.x() && position.x() <= item.left() + item.width() &&
            item.top() <= position.y() && position.y() <= item.top() + item.height())
            return i;
    }
    return -1;
}

void Tavrolin::rightClicked(ListBox* list, QMenu* menu, Qt::MouseButton button, QPoint position)
{
    if (button != Qt::RightButton)
        return;
    const int q = GetRClickedItem(list, position);
    // Selecting it runs the list's click handling, so the path box names the item.
    if (q == -1 || !list->setListIndex(q))
        return;
    // The position is in viewport pixels and the menu needs screen coordinates.
    PopupMenu(menu, list->viewport()->mapToGlobal(position));
}

void Tavrolin::List2_MouseDown(Qt::MouseButton button, QPoint position)
{
    // No menu until a folder is selected: a folder change leaves none.
    if (List2->listIndex() == -1)
        return;
    rightClicked(List2, mnuPopUp2, button, position);
}

// No earlier selection is needed here, as rightClicked() selects the entry under the pointer
// before the menu opens.
void Tavrolin::List3_MouseDown(Qt::MouseButton button, QPoint position)
{
    rightClicked(List3, mnuPopUp, button, position);
}

int Tavrolin::selectedFolderPosition() const
{
    return List2->listIndex();
}

// Uses List2's index on List1, whose own index may still be at an earlier folder.
QByteArray Tavrolin::selectedFolderPath() const
{
    return List1->entry(List2->listIndex());
}

QByteArray Tavrolin::selectedFolderEntry() const
{
    return List2->entry(List2->listIndex());
}

int Tavrolin::selectedFilePosition() const
{
    return List3->listIndex();
}

QByteArray Tavrolin::selectedFilePath() const
{
    return List3->entry(List3->listIndex());
}

QByteArray Tavrolin::selectedFileName() const
{
    return List4->entry(List3->listIndex());
}

// Both lists of the pair move to the index, which must lie below selectableRows(). The path box is
// then set outright, so it is right even when the lists already stood there and the box held
// something else.
void Tavrolin::selectResult(bool folders, qsizetype index)
{
    if (folders) {
        List1->setListIndex(int(index));
        List2->setListIndex(int(index));
        Text1->setPath(List1->entry(List2->listIndex()));
    } else {
        List3->setListIndex(int(index));
        List4->setListIndex(int(index));
        Text2->setPath(List3->entry(List3->listIndex()));
    }
}

// Reads List1's own index, which a click on List2 leaves behind, so selectResult() must run first,
// as List5_DblClick() does.
QByteArray Tavrolin::resultPath(bool folders) const
{
    return folders ? List1->entry(List1->listIndex()) : List3->entry(List3->listIndex());
}

qsizetype Tavrolin::selectableRows(bool folders) const
{
    // The list boxes hold at most 32,767 entries, however long the listing behind them.
    return folders ? std::min(List1->listCount(), List2->listCount())
                   : std::min(List3->listCount(), List4->listCount());
}

// The controls both editions carry, and the steps that finish an edition's controls.
#include "MainWindowCore.h"

#include "ClickableControl.h"
#include "DriveBox.h"
#include "FittingLabel.h"
#include "FolderBox.h"
#include "KeyboardAccess.h"
#include "ListBox.h"
#include "MainWindowTexts.h"
#include "MediaPlayerPanel.h"
#include "PathBox.h"
#include "Picture.h"
#include "StatusBand.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

namespace {

// Returns the pointer with its own type, so a control can be created, named and assigned to a
// member in one expression.
template <class Widget> Widget* named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Totals, selection and search-count labels: readable up to the largest count.
QLabel* whiteLabel(QWidget* parent, const QString& name)
{
    auto* label = named(new FittingLabel(QStringLiteral("0"), parent), name);
    // The palette is changed on a copy and then set, as palette() gives no writable access.
    // setColor without a group covers the active, inactive and disabled states.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

// A caption's doubled ampersand shows as one.
QString captionText(QString caption)
{
    // Needed because a QLabel without a buddy draws both ampersands, where a button or menu would
    // draw one.
    return caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

} // namespace

// Each control is created with its parent, which then owns it, so a frame has to exist before the
// controls inside it. Controls such as Frame2, Text1 and Label10 get no geometry here, as theirs
// depends on the window's state.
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

    // Radio buttons with the same parent exclude each other, so the pair has a frame of its own.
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
        // Labels 3 and 6 belong to Frame2, 2 and 4 to Frame3, the rest to the window. 7 and 8 move
        // later to Frame1, which does not exist yet.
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
    // Label5 is created after the two count labels it lies behind, and a new sibling starts on
    // top; without lower() the band would cover them. Label7 needs the same, while Label6 was
    // created before its labels.
    Label5->lower();
    Label1[3]->setGeometry(6, 2, 242, 16);

    auto* label7 = named(new StatusBand(QColor(128, 128, 0), Frame3), QStringLiteral("Label7"));
    label7->setGeometry(0, 0, 198, 20);
    label7->lower();
    Label1[4]->setGeometry(6, 2, 120, 16);
    Label1[2]->setGeometry(128, 2, 70, 16);
    for (QLabel* selection : {Label1[5], Label1[6], Label1[2]})
        selection->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The cast holds for every index but 8, which is a plain QLabel.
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
    // Keeps QLabel from taking text that looks like markup for rich text.
    m_walkProgress->setTextFormat(Qt::PlainText);
    m_stopListing =
        named(new QPushButton(QStringLiteral("Stop"), Frame4), QStringLiteral("stopListing"));
    m_stopListing->hide();
    m_stopShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut starts disabled as the button starts hidden; an enabled one would take Escape
    // from the rest of the window.
    m_stopShortcut->setEnabled(false);
    // A caption's index is its Label4 index. Captions 0 and 2 serve again, trimmed, as the
    // accessible names of Text1 and Text2, so reordering them would mislabel the boxes for screen
    // readers.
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

    // Coordinates are relative to Frame4 and fit its fixed size of 696 pixels by 114 or 115:
    // Image2 ends at 666 + 26 = 692 and the lowest captions at 100 + 14 = 114. Label4(0) and
    // Label4(2) share the tops 58 and 80 with Text1 and Text2 and end at 4 + 165 = 169, where the
    // boxes begin.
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
    // Made by whiteLabel with the text 0 in white; here it starts empty and takes Frame1's
    // colours, as no coloured band lies behind it.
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
        // An explicit minimum replaces the button's own size hint as the lower limit. A text 80
        // pixels wide allows 86, and in a section 182 wide the two buttons share at most 180 after
        // the spacing of 2.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 6);
        buttonRow->addWidget(button);
    }
    rows->addLayout(buttonRow);
    // The section covers other controls of the window, and without its own background they would
    // show through. It is created after Drive1 and Dir1, which puts it above them.
    Frame1->setAutoFillBackground(true);
    Frame1->hide();
}

void MainWindowCore::useInfoBackground(QWidget* control) const
{
    // Only Base changes, the role that text boxes and lists use behind their text.
    QPalette colours = control->palette();
    colours.setColor(QPalette::Base, infoColour());
    control->setPalette(colours);
}

QLabel* MainWindowCore::picture(QWidget* parent, const QString& name, Artwork artwork)
{
    return named(new Picture(artwork, parent), name);
}

// Call it after buildSharedControls and once m_mediaPanel exists, since it works on controls from
// both. tabOrder may name the media panel as a single entry.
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
    // An order of A, m_mediaPanel, B becomes A, closeLabel(0), the panel's focusable controls,
    // closeLabel(1), B.
    for (QWidget* control : tabOrder) {
        if (control != m_mediaPanel) {
            order.append(control);
            continue;
        }
        order.append(m_mediaPanel->closeLabel(0));
        // findChildren searches all levels and follows the child lists, normally in order of
        // creation, so the tab order within the panel depends on the order in which its controls
        // were made.
        for (QWidget* inside : m_mediaPanel->findChildren<QWidget*>()) {
            const bool closeLabel =
                inside == m_mediaPanel->closeLabel(0) || inside == m_mediaPanel->closeLabel(1);
            // The close labels are skipped because they are added around the loop. The bit test
            // accepts StrongFocus and WheelFocus, which include TabFocus, and rejects ClickFocus
            // and NoFocus.
            if (!closeLabel && (inside->focusPolicy() & Qt::TabFocus))
                order.append(inside);
        }
        order.append(m_mediaPanel->closeLabel(1));
    }
    KeyboardAccess::setTabOrder(order);
}

// Qt calls this for Tab with next true and for Shift+Tab with next false; the result tells it
// whether a widget took the focus.
bool MainWindowCore::focusNextPrevChild(bool next)
{
    return KeyboardAccess::focusNextInView(this, next);
}

#include "Options.h"

#include "Accessibility.h"
#include "ClickableControl.h"
#include "Dialogs.h"
#include "KeyboardAccess.h"
#include "Picture.h"
#include "Rights.h"
#include "Tavrolin.h"
#include "TavrolinMSF.h"
#include "WindowPlacement.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

Options::Options(Services services, QWidget* parent) : QWidget(parent), m_services(services)
{
    installAccessibility();
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(QStringLiteral("TAVROLIN 4.50"));
    setWindowIcon(artworkIcon(Artwork::Product));
    setFixedSize(334, 263);

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(8, 4, 318, 252);

    Label2 = new QLabel(QStringLiteral(" SELECT OPTION "), frame);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(100, 8, 140, 20);
    const char* const versions[] = {" Version: 2.00 (Limit: 32,768 Files) - Faster",
                                    " Version: 3.00 (Limit: 2,147,483,648 Files)"};
    for (int i = 0; i < 2; ++i) {
        Option1[std::size_t(i)] = new QRadioButton(QStringLiteral("Tavrolin"), frame);
        Option1[std::size_t(i)]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        Option1[std::size_t(i)]->setGeometry(16, 36 + i * 60, 200, 22);
        Label1[std::size_t(i)] = new QLabel(QString::fromLatin1(versions[i]), frame);
        Label1[std::size_t(i)]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        Label1[std::size_t(i)]->setGeometry(34, 60 + i * 60, 280, 18);
        // Selected by any means: a click, Space, an arrow key, an assistive tool's action.
        connect(Option1[std::size_t(i)], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked)
                Option1_Click(i);
        });
        Option1[std::size_t(i)]->installEventFilter(this);
    }
    // Holds the group's selection, so neither edition button shows as selected.
    Option2 = new QRadioButton(frame);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setChecked(true);
    Option2->hide();

    OptionSelect = new QPushButton(QStringLiteral("GO"), frame);
    OptionSelect->setObjectName(QStringLiteral("OptionSelect"));
    OptionSelect->setGeometry(16, 160, 80, 28);
    connect(OptionSelect, &QPushButton::clicked, this, &Options::OptionSelect_Click);

    Label3 = new QLabel(QStringLiteral(" Running as Administrator "), frame);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(16, 200, 200, 20);

    Image1 = new Picture(Artwork::Contact, frame);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(240, 160, 60, 60);
    Image1->installEventFilter(this);

    ClickableControl::make(Image1);
    KeyboardAccess::pressButtonsWithEnter(this);
    KeyboardAccess::setTabOrder({Option1[0], Option1[1], OptionSelect, Image1});
}

Options::~Options()
{
    delete m_list;
    delete m_grid;
}

bool Options::start()
{
    if (m_services.rights.isAdministrator()) {
        Label3->setText(QStringLiteral(" Running as Administrator "));
    } else {
        const Answer answer = m_services.dialogs.message(
            QStringLiteral("Administrator privileges are required to run this application.\r\n"
                           "Restart this application as Administrator. Users with administrator\r\n"
                           "rights have access to all system files.\r\n"
                           "\r\n"
                           "Would you still like to open the program as a 'User'?"),
            MessageIcon::Question, MessageButtons::YesNo, QStringLiteral("Tavrolin 4.50"),
            Answer::Yes);
        Label3->setText(QStringLiteral(" Running as User "));
        if (answer != Answer::Yes)
            return false;
    }
    show();
    return true;
}

void Options::Option1_Click(int index)
{
    MainWindowCore* window = nullptr;
    if (index == 0) {
        if (!m_list) {
            m_list = new Tavrolin(m_services);
            showEdition(m_list);
        }
        window = m_list;
    } else {
        if (!m_grid) {
            m_grid = new TavrolinMSF(m_services);
            showEdition(m_grid);
        }
        window = m_grid;
    }
    window->show();
    Option2->setChecked(true);
    hide();
}

// Loads a main window the first time its edition is chosen, and places it where the chooser
// stands. Later it opens where the user left it: a window placed by the program keeps its place
// when it is hidden and shown again, where the window manager would place it anew.
void Options::showEdition(MainWindowCore* window)
{
    // The window has no frame before it is first shown: it gets one as large as the chooser's.
    const QSize frame = frameGeometry().size() - geometry().size();
    window->move(
        openingPlace(frameGeometry(), window->size() + frame, screen()->availableGeometry()));
    connect(window, &MainWindowCore::programEnd, this, &Options::programEnd);
    connect(window, &MainWindowCore::chooserRequested, this, &QWidget::show);
    window->Form_Load();
}

void Options::OptionSelect_Click()
{
    m_services.dialogs.message(QStringLiteral("You have not selected any option."),
                               MessageIcon::Exclamation);
}

void Options::Image1_Click()
{
    if (!Image1->isEnabled())
        return;
    m_services.dialogs.message(
        QStringLiteral("For more about Tavrolin, how to build it, run it and use it,\r\n"
                       "read the README that comes with the program."),
        MessageIcon::Information);
}

bool Options::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease)
        Image1_Click();
    // An arrow key selects the other edition, as in an option group of the desktop; Qt's own
    // arrow handling only moves the focus while the hidden Option2 holds the selection.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool arrow =
            key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
        for (std::size_t i = 0; i < Option1.size(); ++i) {
            if (arrow && watched == Option1[i]) {
                QRadioButton* other = Option1[1 - i];
                other->setFocus(Qt::TabFocusReason);
                other->click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Options::closeEvent(QCloseEvent* event)
{
    event->accept();
    emit programEnd();
}

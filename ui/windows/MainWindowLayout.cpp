// The places of the named controls by the window's size and state, and the file-name panel.
#include "MainWindowCore.h"

#include "MainWindowTexts.h"
#include "MediaPlayerPanel.h"
#include "PathBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QResizeEvent>

namespace {

// At 15 twips to the pixel these outer widths are 13560 / 15 = 904 pixels with the file-name panel
// and 10530 / 15 = 702 without it.
constexpr int kWideTwips = 13560;
constexpr int kNarrowTwips = 10530;

} // namespace

void MainWindowCore::setOuterWidthTwips(int twips)
{
    const int frame = frameGeometry().width() - geometry().width();
    // resize() takes the width inside the window frame, so the frame is subtracted first: 904
    // outer pixels with a 16-pixel frame give 888. At least 1 pixel is left.
    resize(std::max(qRound(twips / 15.0) - frame, 1), height());
}

// Only the address of the design is kept, so it must outlive the window. The lists and
// m_mediaPanel must exist by now, as Form_Resize() dereferences them once a design is set.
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
    // The panel pointer may be null, for an edition without one. This code shows the panel but
    // does not hide it again.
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
    // The window state is an input of formLayout() just as the size is, so a change of state needs
    // a new layout too.
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void MainWindowCore::Label8_Click()
{
    if (!Label8->isEnabled())
        return;
    // The caption doubles as the record of the panel's state: while it offers to show the names,
    // the panel counts as hidden.
    showFileNamePanel(Label8->text() == kShowFileNames);
}

void MainWindowCore::showFileNamePanel(bool show)
{
    setOuterWidthTwips(show ? kWideTwips : kNarrowTwips);
    Label8->setText(show ? kHideFileNames : kShowFileNames);
}

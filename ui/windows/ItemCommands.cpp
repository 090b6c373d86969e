// The context menus of both editions and the commands they share.
#include "MainWindowCore.h"

#include "Dialogs.h"
#include "DisplayText.h"
#include "ItemMenus.h"
#include "Shell.h"

#include <QAction>
#include <QMenu>

namespace {

const QString kSerialNumber = QStringLiteral("List Serial Number of the Selected Item is ");

} // namespace

// handlers is a private copy: the commands that work alike in both editions are added to it, while
// the other names in the tables, such as SaveList2Contents, must already be there. Each menu item
// is then joined to the handler stored under its objectName.
void MainWindowCore::buildItemMenus(ReportEdition edition, MenuHandlers handlers)
{
    handlers.insert(QStringLiteral("OpenFolder"), [this] { OpenFolder_Click(); });
    handlers.insert(QStringLiteral("LocateThisFolder"), [this] { LocateThisFolder_Click(); });
    handlers.insert(QStringLiteral("ShowSerialNo2"), [this] { ShowSerialNo2_Click(); });
    handlers.insert(QStringLiteral("ShowFolderPath"), [this] { ShowFolderPath_Click(); });
    handlers.insert(QStringLiteral("OpenThisFile"), [this] { OpenThisFile_Click(); });
    handlers.insert(QStringLiteral("LocateThisFile"), [this] { LocateThisFile_Click(); });

    const ItemMenuTable table = itemMenuTable(edition, m_reports.outputFolder().displayPath());
    mnuPopUp2 =
        makeItemMenu(this, QStringLiteral("mnuPopUp2"), table.folderTitle, table.folderItems);
    mnuPopUp = makeItemMenu(this, QStringLiteral("mnuPopUp"), table.fileTitle, table.fileItems);
    // A grid without a current row opens its menu too: then its items have nothing to act on.
    const std::pair<QMenu*, int (MainWindowCore::*)() const> menus[] = {
        {mnuPopUp2, &MainWindowCore::selectedFolderPosition},
        {mnuPopUp, &MainWindowCore::selectedFilePosition}};
    for (const auto& [menu, position] : menus) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const std::function<void()> handler = handlers.value(action->objectName());
            // A debug build stops here when an item's name has no handler.
            Q_ASSERT(handler);
            // The row is checked when the item is chosen, not when the menu is built: 0, the first
            // row, passes and a negative position does nothing. The lambda holds its own copy of
            // the handler, which outlives the local table. position is captured by initialiser
            // because a C++17 lambda cannot capture a structured binding by name.
            connect(action, &QAction::triggered, this, [this, handler, position = position] {
                if ((this->*position)() >= 0)
                    handler();
            });
        }
    }
}

void MainWindowCore::PopupMenu(QMenu* menu, QPoint globalPosition)
{
    // A set m_popUpOpener replaces exec, which runs the menu's own event loop and returns only
    // once it closes.
    if (m_popUpOpener)
        m_popUpOpener(*menu, globalPosition);
    else
        menu->exec(globalPosition);
}

void MainWindowCore::OpenFolder_Click()
{
    // Makes no check for a missing selection: for menu commands the connection in buildItemMenus
    // has already made it.
    m_services.shell.openItem(selectedFolderPath());
}

void MainWindowCore::LocateThisFolder_Click()
{
    m_services.shell.revealItem(selectedFolderPath());
}

void MainWindowCore::ShowSerialNo2_Click()
{
    // Positions count from 0 and the number shown from 1, so the first row reads 1.
    m_services.dialogs.message(kSerialNumber + QString::number(selectedFolderPosition() + 1));
}

void MainWindowCore::ShowFolderPath_Click()
{
    MessageRequest message;
    const QString path = capitals(selectedFolderPath());
    message.text = QStringLiteral("Selected Folder Path is:\r\n\r\n") + path;
    // The very string placed in the text, already passed through capitals, so the two match letter
    // for letter.
    message.paths = {path}; // broken only after a "/"
    m_services.dialogs.message(message);
}

void MainWindowCore::OpenThisFile_Click()
{
    // The shell in both modes: a media file is not played in the window.
    m_services.shell.openItem(selectedFilePath());
}

void MainWindowCore::LocateThisFile_Click()
{
    m_services.shell.revealItem(selectedFilePath());
}

void MainWindowCore::showFileSerialNumber()
{
    m_services.dialogs.message(kSerialNumber + QString::number(selectedFilePosition() + 1));
}

void MainWindowCore::saveFolderList()
{
    m_reports.SaveListContents(snapshot(), SavedList::FolderPaths);
}

void MainWindowCore::saveFileList()
{
    m_reports.SaveListContents(snapshot(), SavedList::FilePaths);
}

void MainWindowCore::saveSelectedFile()
{
    // Path and name are read from the selection when the command runs; nothing is carried over
    // from the opening of the menu.
    m_reports.SaveFile(selectedFilePath(), selectedFileName(), reportEdition());
}

void MainWindowCore::copySelectedFolder()
{
    m_reports.CopyFolders(selectedFolderPath(), selectedFolderEntry(), reportEdition());
}

void MainWindowCore::showFileName(const QString& heading)
{
    m_services.dialogs.message(heading + QStringLiteral("\r\n\r\n") + capitals(selectedFileName()));
}

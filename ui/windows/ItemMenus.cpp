/*
 * Keeps the wording of both editions' context menus as data and builds QMenu objects from it.
 * itemMenuTable picks the edition's titles and entries, and makeItemMenu turns one list of entries
 * into a menu. The link to the commands is an entry's name: it becomes the action's objectName,
 * under which MainWindowCore::buildItemMenus looks up the handler, so an entry and its handler
 * must be renamed together.
 */
#include "ItemMenus.h"

#include <QAction>
#include <QMenu>

ItemMenuTable itemMenuTable(ReportEdition edition, const QString& outputFolder)
{
    // A menu caption reads "&" as the mark of a shortcut key; a path shows its own.
    QString folder = outputFolder;
    // Done on a copy and before any caption is built: Docs/R&D becomes Docs/R&&D, which the menu
    // draws as Docs/R&D.
    folder.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto entry = [](const char* name, const QString& caption) {
        return ItemMenuEntry{QString::fromLatin1(name), caption};
    };
    if (edition == ReportEdition::List)
        return {QStringLiteral("PopUpMenu2"),
                {entry("OpenFolder", QStringLiteral("Open the Selected Folder")),
                 entry("LocateThisFolder", QStringLiteral("Locate This Folder")),
                 entry("ShowSerialNo2", QStringLiteral("Show List Serial Number")),
                 entry("ShowFolderPath", QStringLiteral("Show Selected Folder Path")),
                 entry("dash2", QStringLiteral("-")),
                 entry("SaveList2Contents", QStringLiteral("Save Contents of This List")),
                 entry("CopyFolders", QStringLiteral("Copy this Folder to ") + folder)},
                QStringLiteral("Popup Menu"),
                {entry("OpenThisFile", QStringLiteral("Open The Selected File")),
                 entry("LocateThisFile", QStringLiteral("Locate The Selected File")),
                 entry("ShowSerialNo", QStringLiteral("Show List Serial Number")),
                 entry("AbsoluteFileName", QStringLiteral("Show Absolute FileName")),
                 entry("dash1", QStringLiteral("-")),
                 entry("SaveList3Contents", QStringLiteral("Save Contents of This List")),
                 entry("SaveFile_3", QStringLiteral("Save This File to ") + folder)}};
    // Any edition other than List gets these entries. Names that both tables share, such as
    // OpenFolder and LocateThisFile, can be served by one handler; the serial-number and save
    // entries of the file menu have names of their own here.
    return {QStringLiteral("PopupMenu2"),
            {entry("OpenFolder", QStringLiteral("Open the Selected Folder")),
             entry("LocateThisFolder", QStringLiteral("Locate the Selected Folder")),
             entry("ShowSerialNo2", QStringLiteral("Show Item Serial Number")),
             entry("ShowFolderPath", QStringLiteral("ShowSelected Folder Path")),
             entry("dash3", QStringLiteral("-")),
             entry("SaveMSFlexGrid2Contents", QStringLiteral("SaveContents of this List")),
             entry("CopyFolders", QStringLiteral("Copy Selected Folder/ Sub-folders"))},
            QStringLiteral("PopupMenu"),
            {entry("OpenThisFile", QStringLiteral("Open the Selected File")),
             entry("LocateThisFile", QStringLiteral("Locate the Selected File")),
             entry("ShowSerialNo3", QStringLiteral("Show Item Serial Number")),
             entry("FolderPathName", QStringLiteral("Show Absolute File Name")),
             entry("dash1", QStringLiteral("-")),
             entry("SaveMSFlexGrid3Contents", QStringLiteral("Save Contents of this List")),
             entry("SaveFileTo_MSF3", QStringLiteral("Save this File to ") + folder)}};
}

QMenu* makeItemMenu(QWidget* window, const QString& name, const QString& title,
                    const QList<ItemMenuEntry>& items)
{
    auto* menu = new QMenu(title, window);
    menu->setObjectName(name);
    for (const ItemMenuEntry& item : items) {
        // Only a caption of exactly "-" makes a separator. The menu owns the action in both cases,
        // and the separator gets its name too, so code that looks up handlers by name has to skip
        // it first.
        QAction* action = item.caption == QLatin1String("-") ? menu->addSeparator()
                                                             : menu->addAction(item.caption);
        action->setObjectName(item.name);
    }
    return menu;
}

#pragma once

#include "ReportCommands.h"

#include <QList>
#include <QString>

class QMenu;
class QWidget;

// One item of a context menu: its name (the action's objectName, and the stem of its handler's
// name) and its caption; the caption "-" makes a separator line without a command.
struct ItemMenuEntry {
    QString name;
    QString caption;
};

// The two context menus of a main window: mnuPopUp2 for the folder-size list, mnuPopUp for the
// file-path list, with the edition's own captions.
struct ItemMenuTable {
    QString folderTitle; // never shown: the menus only open as pop-up menus
    QList<ItemMenuEntry> folderItems;
    QString fileTitle;
    QList<ItemMenuEntry> fileItems;
};

// The captions that name the output folder name `outputFolder` (its display path) instead.
ItemMenuTable itemMenuTable(ReportEdition edition, const QString& outputFolder);

// A menu named `name`, owned by `window`, with one action per entry, named after it.
QMenu* makeItemMenu(QWidget* window, const QString& name, const QString& title,
                    const QList<ItemMenuEntry>& items);

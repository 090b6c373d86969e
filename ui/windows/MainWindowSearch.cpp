// The search section: name searches and their result lines.
#include "MainWindowCore.h"

#include "EntryList.h"
#include "ListBox.h"
#include "MediaPlayerPanel.h"
#include "ResultLine.h"

#include <QLabel>
#include <QLineEdit>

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

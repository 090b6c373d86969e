#pragma once

#include "FolderTreeCopy.h"
#include "OutputFolder.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>
#include <optional>

struct CopyResult;
struct MessageRequest;
class Clock;
class Dialogs;
class ListEntries;
class Shell;

enum class ReportEdition { List, Grid };

// What the window shows when a command runs. The lists are read while the command runs and
// never kept.
struct ListingSnapshot {
    QString driveLine;              // caption of Label4(3); begins with a blank
    QByteArray parentFolder;        // Label2's folder, as the file system's bytes
    const ListEntries& folderPaths; // List1 / MSFlexGrid1
    const ListEntries& folderSizes; // List2 / MSFlexGrid2
    const ListEntries& filePaths;   // List3 / MSFlexGrid3
    const ListEntries& fileNames;   // List4 / MSFlexGrid4
};

// The list that a context menu's "save contents" writes.
enum class SavedList {
    FolderPaths, // from the folder-size list: the full path of each folder it shows
    FilePaths,   // from the file-path list
};

// Sets the grid edition's Label12: its caption and whether it is shown.
using StatusLabel = std::function<void(const QString& caption, bool visible)>;

// The tick readings taken around the writing of the four files (grid edition): TickMarks(3)
// and TickMarks(4). A reading is missing when the command ended before it.
struct WritingTicks {
    std::optional<quint32> start;
    std::optional<quint32> end;
};

// The commands that write into the output folder or show it. Each runs to its end, asking and
// telling the user through `dialogs`; failures are told, never thrown.
class ReportCommands {
public:
    ReportCommands(Dialogs& dialogs, Shell& shell, const Clock& clock,
                   OutputFolder outputFolder = OutputFolder());

    const OutputFolder& outputFolder() const { return m_outputFolder; }
    // Where the date of each file's first line comes from; today's date unless set.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    // "Create Text Files": asks for a name and writes the four listing text files. The grid
    // edition reports through `label12` and takes the tick readings.
    WritingTicks CreateTextFiles(const ListingSnapshot& listing, ReportEdition edition,
                                 const StatusLabel& label12 = {});
    // "Save Contents of This List": asks for a name and writes one list's text file.
    void SaveListContents(const ListingSnapshot& listing, SavedList list);
    // Copies the selected file, by its full path and its name, into the output folder, off the
    // UI thread behind a progress box with Cancel.
    void SaveFile(const QByteArray& sourcePath, const QByteArray& fileName, ReportEdition edition);
    // Copies the selected folder with everything below it into the output folder, off the UI
    // thread behind a progress box with Cancel, asking before it replaces an item (Yes / Yes to
    // All / No / No to All / Cancel); `sizeEntry` is the folder-size list's entry for it, which
    // the message shows. The message tells how the copy ended: copied, cancelled, and how many
    // items could not be copied, a long list of them in its details.
    void CopyFolders(const QByteArray& folderPath, const QByteArray& sizeEntry,
                     ReportEdition edition);
    // A click on Label4(index): index 1 offers to show the output folder.
    void Label4_Click(int index);

private:
    enum class NameAnswer { Given, Cancelled, Refused };
    // Asks for the name that goes into the file names; a refused name has been told.
    NameAnswer askFileName(QByteArray& name) const;
    // Makes the output folder unless it is there; false once the failure has been told.
    bool outputFolderReady() const;
    bool confirmReplace(const QByteArray& path) const;
    QByteArray textFilePath(const char* stem, const QByteArray& name) const;
    void reportWriteFailure(int error) const;
    MessageRequest copyOutcome(const CopyResult& result, const QByteArray& sizeEntry,
                               ReportEdition edition) const;
    ReplaceAnswer askReplace(const QByteArray& existingPath) const;
    void reportFolderFailure(int error) const;
    enum class FileCopy { Copied, Cancelled, Failed };
    // Failures are told; a cancel is left to the caller.
    FileCopy copyFileBytes(const QByteArray& sourcePath, const QByteArray& target,
                           const QString& failureText) const;

    Dialogs& m_dialogs;
    Shell& m_shell;
    const Clock& m_clock;
    OutputFolder m_outputFolder;
    std::function<QDate()> m_today;
};

/*
 * Runs the commands that write the listings to text files in the output folder, and the click that
 * shows that folder. Both writing commands take the same path: make the folder ready, ask for a
 * name, build the path, confirm a replacement, hand the entries to writeListingTextFiles, then
 * tell the result. The helpers tell their own failures before they return, so a caller that gets
 * false from outputFolderReady or Refused from askFileName just stops. Cancelling the name or
 * declining the replacement is left to the caller, which says that nothing was saved.
 */
#include "ReportCommands.h"

#include "ElapsedTime.h"

#include "Clock.h"
#include "Dialogs.h"
#include "DisplayText.h"
#include "FolderPaths.h"
#include "ListEntries.h"
#include "ListingText.h"
#include "ParallelEntries.h"
#include "PathText.h"
#include "ReportMessages.h"
#include "Shell.h"

#include <cerrno>

#include <vector>

// Closes the parenthesis that `start` leaves open: "LIST OF ALL FILES (" with 12 gives "LIST OF
// ALL FILES (12):".
static QString countLine(const char* start, qsizetype count)
{
    return QLatin1StringView(start) + QString::number(count) + QStringLiteral("):");
}

// The dialogs, shell and clock are kept as references, so they must outlive this object; the
// output folder is its own.
ReportCommands::ReportCommands(Dialogs& dialogs, Shell& shell, const Clock& clock,
                               OutputFolder outputFolder)
    : m_dialogs(dialogs), m_shell(shell), m_clock(clock), m_outputFolder(std::move(outputFolder)),
      m_today(&QDate::currentDate)
{
}

// Takes an errno value. The codes for a bad path show two messages, one after the other; a code
// without a case of its own is shown as its number and the system's text.
void ReportCommands::reportWriteFailure(int error) const
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        m_dialogs.message(QStringLiteral("Invalid file name, choose different file name."),
                          MessageIcon::Critical);
        m_dialogs.message(QStringLiteral("76") + kLineEnd + QStringLiteral("Path not found"));
        return;
    case EACCES:
    case EPERM:
    case EROFS:
        m_dialogs.message(QStringLiteral("Change the SAVE Location. Access denied to Save in the "
                                         "application location."),
                          MessageIcon::Exclamation);
        return;
    default:
        m_dialogs.message(QString::number(error) + kLineEnd + qt_error_string(error));
    }
}

void ReportCommands::reportFolderFailure(int error) const
{
    const QString folder = m_outputFolder.displayPath();
    // ENOTDIR can also mean that a parent in the path is not a folder. Only when something exists
    // at the folder's own path is the blame put on a file there; otherwise the system's text is
    // used.
    const QString why = error == ENOTDIR && itemExists(m_outputFolder.path())
                            ? QStringLiteral("a file of that name is in its place")
                            : qt_error_string(error);
    m_dialogs.message(aboutPaths(QStringLiteral("The folder ") + folder +
                                     QStringLiteral(" could not be created: ") + why + u'.',
                                 MessageIcon::Exclamation, {folder}));
}

bool ReportCommands::outputFolderReady() const
{
    const int error = m_outputFolder.ensureExists();
    // A refusal of access gets the same advice to change the location as a failed write; other
    // errors name the folder and the reason.
    if (error == EACCES || error == EPERM || error == EROFS)
        reportWriteFailure(error);
    else if (error)
        reportFolderFailure(error);
    return error == 0;
}

ReportCommands::NameAnswer ReportCommands::askFileName(QByteArray& name) const
{
    const std::optional<QString> typed =
        m_dialogs.inputBox(QStringLiteral("Write a valid file name:"));
    // Only a missing value counts as a cancel. An empty text that arrives here goes on as a name,
    // leaving just the stem and ".txt".
    if (!typed)
        return NameAnswer::Cancelled;
    // A name must not lead out of the output folder, nor be cut short by a NUL: one holding a
    // separator or a NUL is refused as a name that names a missing folder is.
    if (typed->contains(u'/') || typed->contains(u'\\') || typed->contains(QChar(0))) {
        // No system call failed here; ENOENT is passed to pick the "Invalid file name" messages.
        reportWriteFailure(ENOENT);
        return NameAnswer::Refused;
    }
    name = typedNameBytes(*typed);
    return NameAnswer::Given;
}

QByteArray ReportCommands::textFilePath(const char* stem, const QByteArray& name) const
{
    return m_outputFolder.filePath(QByteArray(stem) + name + ".txt");
}

bool ReportCommands::confirmReplace(const QByteArray& path) const
{
    // With nothing to replace there is no question. Otherwise only Yes lets the caller write; No
    // and Cancel both give false.
    if (!itemExists(path))
        return true;
    const QString question = QStringLiteral("You are already having a file with the name ") +
                             displayText(path) + QStringLiteral(" in the default folder.") +
                             kLineEnd +
                             QStringLiteral("Would you still like to save by and replace the "
                                            "original file?");
    return m_dialogs.message(aboutPaths(question, MessageIcon::Critical, {displayText(path)},
                                        MessageButtons::YesNoCancel)) == Answer::Yes;
}

WritingTicks ReportCommands::CreateTextFiles(const ListingSnapshot& listing, ReportEdition edition,
                                             const StatusLabel& label12)
{
    WritingTicks ticks;
    const bool grid = edition == ReportEdition::Grid;
    const auto showStatus = [&](const QString& caption, bool visible) {
        if (grid && label12)
            label12(caption, visible);
    };

    if (!outputFolderReady())
        return ticks;

    // Holds a reference to the caller's list, so it is good only while the listing is.
    struct TextFile {
        const char* stem;
        QString listLine;
        const ListEntries& entries;
    };
    const qsizetype fileCount = listing.filePaths.count();
    // The order matters: `paths` and `set` below use the same indexes, and the closing message
    // picks its paths by number.
    const TextFile files[] = {
        {"Folders List WithPath ",
         countLine("LIST OF FOLDERS WITH THEIR PATHS (", listing.folderPaths.count()),
         listing.folderPaths},
        {"Folders List - ",
         countLine("LIST OF ALL FOLDERS & SUB FOLDERS (", listing.folderSizes.count()),
         listing.folderSizes},
        {"Files List - ", countLine("LIST OF ALL FILES (", fileCount), listing.fileNames},
        {"Files List WithPath ", countLine("LIST OF ALL FILES (", fileCount), listing.filePaths},
    };

    showStatus(QStringLiteral(" Writing files.. "), true);
    // Shared ending for a cancelled name and a declined replacement. Both come before the clock is
    // read, so the ticks it returns are still empty.
    const auto notSaved = [&] {
        showStatus({}, false);
        m_dialogs.message(QStringLiteral("Folder List not saved, recommended to try again."),
                          MessageIcon::Exclamation);
        return ticks;
    };
    QByteArray name;
    switch (askFileName(name)) {
    case NameAnswer::Given:
        break;
    case NameAnswer::Cancelled:
        return notSaved();
    case NameAnswer::Refused:
        return ticks;
    }
    QByteArray paths[std::size(files)];
    for (std::size_t i = 0; i < std::size(files); ++i)
        paths[i] = textFilePath(files[i].stem, name);

    if (!confirmReplace(paths[0]))
        return notSaved();

    // Read after the last question, so the time the user takes to answer is not counted.
    if (grid)
        ticks.start = m_clock.tickCount();
    // Read once for the whole set, so the four files carry the same date even if midnight passes
    // while they are written.
    const QDate today = m_today();
    std::vector<ListingTextFile> set;
    for (std::size_t i = 0; i < std::size(files); ++i)
        set.push_back({paths[i],
                       {today, listing.driveLine, listing.parentFolder, files[i].listLine},
                       files[i].entries});
    // Zero means success. On an error the start reading is returned without an end, since the end
    // is taken only after a complete write.
    if (const int error = writeListingTextFiles(set)) {
        reportWriteFailure(error);
        return ticks;
    }

    // The paths are told in the order 0, 1, 3, 2, so the file list with paths comes before the one
    // with names alone.
    QString done = QStringLiteral("Following 4 Text Files created & saved successfully:\t\t") +
                   kLineEnd + kLineEnd + displayText(paths[0]) + kLineEnd + displayText(paths[1]) +
                   kLineEnd + displayText(paths[3]) + kLineEnd + displayText(paths[2]);
    QString caption;
    if (grid) {
        ticks.end = m_clock.tickCount();
        // Reading `*ticks.start` is valid because the same `grid` flag set it above.
        caption =
            u' ' + secondsText(ticksBetween(*ticks.start, *ticks.end)) + QStringLiteral(" sec ");
        showStatus(caption, true);
        done += kLineEnd + kLineEnd + QStringLiteral("Files created in: ") + caption;
    }
    QStringList shownPaths;
    for (const QByteArray& path : paths)
        shownPaths.append(displayText(path));
    m_dialogs.message(aboutPaths(done, MessageIcon::Information, shownPaths));
    // The label keeps showing the time while the message is open and is hidden once it has been
    // answered.
    showStatus(caption, false);
    return ticks;
}

void ReportCommands::SaveListContents(const ListingSnapshot& listing, SavedList list)
{
    // Gathers all that differs between the two lists, so the steps after it are the same for both.
    struct OneListFile {
        const char* stem;
        QString listLine;
        const ListEntries& entries;
        QString notSaved;
    };
    // The folder file holds, for each entry the folder-size list shows, the folder-path list's
    // entry at the same position.
    const ParallelEntries folderPaths(listing.folderSizes, listing.folderPaths);
    // Refers to `folderPaths` above, which must therefore be declared first and live until the
    // file is written.
    const OneListFile file =
        list == SavedList::FolderPaths
            ? OneListFile{"Folder List WithPath ",
                          countLine("LIST OF FOLDERS WITH THEIR PATHS (",
                                    listing.folderPaths.count()),
                          folderPaths,
                          QStringLiteral("Folder List not saved, recommended to try again.")}
            : OneListFile{"Files List WithPath ",
                          countLine("LIST OF ALL FILES (", listing.filePaths.count()),
                          listing.filePaths,
                          QStringLiteral("File List not saved, recommended to try again.")};

    if (!outputFolderReady())
        return;
    QByteArray name;
    switch (askFileName(name)) {
    case NameAnswer::Given:
        break;
    case NameAnswer::Cancelled:
        m_dialogs.message(file.notSaved, MessageIcon::Exclamation);
        return;
    case NameAnswer::Refused:
        return;
    }
    const QByteArray path = textFilePath(file.stem, name);
    if (!confirmReplace(path)) {
        m_dialogs.message(file.notSaved, MessageIcon::Exclamation);
        return;
    }
    const ListingTextFile one{
        path, {m_today(), listing.driveLine, listing.parentFolder, file.listLine}, file.entries};
    // The writer takes a set of files; this passes the single one as a set of length 1.
    if (const int error = writeListingTextFiles({&one, 1})) {
        reportWriteFailure(error);
        return;
    }
    m_dialogs.message(
        aboutPaths(QStringLiteral("Following Text File created & saved successfully:\t\t") +
                       kLineEnd + kLineEnd + displayText(path),
                   MessageIcon::Information, {displayText(path)}));
}

void ReportCommands::Label4_Click(int index)
{
    if (index != 1)
        return;
    const QString question = QStringLiteral("Listed files are saved in the folder ") +
                             m_outputFolder.displayPath() +
                             QStringLiteral("/. Would you like to open this Folder?");
    // The path is given with its final "/" so that it equals the text in the question.
    if (m_dialogs.message(aboutPaths(question, MessageIcon::Information,
                                     {m_outputFolder.displayPath() + u'/'},
                                     MessageButtons::YesNo)) != Answer::Yes)
        return;
    // The folder may not exist yet if nothing was saved, so it is made before it is shown, and
    // only after a Yes. A failure here, refused access included, goes straight to
    // reportFolderFailure, because the advice about saving would not fit.
    if (const int error = m_outputFolder.ensureExists()) {
        reportFolderFailure(error);
        return;
    }
    m_shell.showFolder(m_outputFolder.path());
}

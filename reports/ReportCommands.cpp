#include "ReportCommands.h"

#include "ElapsedTime.h"

#include "Clock.h"
#include "Dialogs.h"
#include "ListEntries.h"
#include "ListingText.h"
#include "ParallelEntries.h"
#include "PathText.h"
#include "ReplacingFile.h"
#include "Shell.h"

#include <QLocale>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

static const QString kLineEnd = QStringLiteral("\r\n");

static bool exists(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

static QString capitals(const QByteArray& text)
{
    return QLocale().toUpper(displayText(text));
}

static QString countLine(const char* start, qsizetype count)
{
    return QLatin1StringView(start) + QString::number(count) + QStringLiteral("):");
}

static QByteArray canonical(const QByteArray& path)
{
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

ReportCommands::ReportCommands(Dialogs& dialogs, Shell& shell, const Clock& clock,
                               OutputFolder outputFolder)
    : m_dialogs(dialogs), m_shell(shell), m_clock(clock), m_outputFolder(std::move(outputFolder)),
      m_today(&QDate::currentDate)
{
}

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
    struct stat status {};
    const QString why = error == ENOTDIR && ::lstat(m_outputFolder.path().constData(), &status) == 0
                            ? QStringLiteral("a file of that name is in its place")
                            : qt_error_string(error);
    m_dialogs.message(QStringLiteral("The folder ") + folder +
                          QStringLiteral(" could not be created: ") + why + u'.',
                      MessageIcon::Exclamation);
}

bool ReportCommands::outputFolderReady() const
{
    const int error = m_outputFolder.ensureExists();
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
    if (!typed)
        return NameAnswer::Cancelled;
    // A name must not lead out of the output folder, nor be cut short by a NUL: one holding a
    // separator or a NUL is refused as a name that names a missing folder is.
    if (typed->contains(u'/') || typed->contains(u'\\') || typed->contains(QChar(0))) {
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
    if (!exists(path))
        return true;
    const QString question = QStringLiteral("You are already having a file with the name ") +
                             displayText(path) + QStringLiteral(" in the default folder.") +
                             kLineEnd +
                             QStringLiteral("Would you still like to save by and replace the "
                                            "original file?");
    return m_dialogs.message(question, MessageIcon::Critical, MessageButtons::YesNoCancel) ==
           Answer::Yes;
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

    struct TextFile {
        const char* stem;
        QString listLine;
        const ListEntries& entries;
    };
    const qsizetype fileCount = listing.filePaths.count();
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

    if (grid)
        ticks.start = m_clock.tickCount();
    const QDate today = m_today();
    std::vector<ListingTextFile> set;
    for (std::size_t i = 0; i < std::size(files); ++i)
        set.push_back({paths[i],
                       {today, listing.driveLine, listing.parentFolder, files[i].listLine},
                       files[i].entries});
    if (const int error = writeListingTextFiles(set)) {
        reportWriteFailure(error);
        return ticks;
    }

    QString done = QStringLiteral("Following 4 Text Files created & saved successfully:\t\t") +
                   kLineEnd + kLineEnd + displayText(paths[0]) + kLineEnd + displayText(paths[1]) +
                   kLineEnd + displayText(paths[3]) + kLineEnd + displayText(paths[2]);
    QString caption;
    if (grid) {
        ticks.end = m_clock.tickCount();
        caption =
            u' ' + secondsText(ticksBetween(*ticks.start, *ticks.end)) + QStringLiteral(" sec ");
        showStatus(caption, true);
        done += kLineEnd + kLineEnd + QStringLiteral("Files created in: ") + caption;
    }
    m_dialogs.message(done, MessageIcon::Information);
    showStatus(caption, false);
    return ticks;
}

void ReportCommands::SaveListContents(const ListingSnapshot& listing, SavedList list)
{
    struct OneListFile {
        const char* stem;
        QString listLine;
        const ListEntries& entries;
        QString notSaved;
    };
    // The folder file holds, for each entry the folder-size list shows, the folder-path list's
    // entry at the same position.
    const ParallelEntries folderPaths(listing.folderSizes, listing.folderPaths);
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
    if (const int error = writeListingTextFiles({&one, 1})) {
        reportWriteFailure(error);
        return;
    }
    m_dialogs.message(QStringLiteral("Following Text File created & saved successfully:\t\t") +
                          kLineEnd + kLineEnd + displayText(path),
                      MessageIcon::Information);
}

// What an item that is not a regular file or a link is, for the message that refuses it.
static QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe (FIFO)");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

bool ReportCommands::copyFileBytes(const QByteArray& sourcePath, const QByteArray& target,
                                   const QString& failureText) const
{
    const auto readFailure = [&](int error) {
        m_dialogs.message(QStringLiteral("The file ") + displayText(sourcePath) +
                              QStringLiteral(" could not be read: ") + qt_error_string(error) +
                              u'.',
                          MessageIcon::Exclamation);
        return false;
    };
    const auto writeFailure = [&](int error) {
        m_dialogs.message(failureText + qt_error_string(error) + u'.', MessageIcon::Exclamation);
        return false;
    };
    // Opening a FIFO waits for a writer and a device reads without end: only regular files are
    // read, and they are told apart before anything is opened.
    const auto notAFile = [&](mode_t mode) {
        m_dialogs.message(QStringLiteral("The file ") + displayText(sourcePath) +
                              QStringLiteral(" cannot be copied: it is ") + kindOf(mode) +
                              QStringLiteral(", not a regular file."),
                          MessageIcon::Exclamation);
        return false;
    };

    struct stat item {};
    if (::lstat(sourcePath.constData(), &item) != 0)
        return readFailure(errno);
    if (S_ISLNK(item.st_mode)) {
        // A link is copied as a link, never followed.
        QByteArray linkText(qsizetype(item.st_size) + 1, Qt::Uninitialized);
        const ssize_t length =
            ::readlink(sourcePath.constData(), linkText.data(), std::size_t(linkText.size()));
        if (length < 0)
            return readFailure(errno);
        if (length >= linkText.size())
            return readFailure(ENAMETOOLONG); // it changed meanwhile
        linkText.truncate(length);
        const int error = placeSymlink(linkText, target);
        return error == 0 || writeFailure(error);
    }
    if (!S_ISREG(item.st_mode))
        return notAFile(item.st_mode);

    const int source =
        ::open(sourcePath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (source < 0)
        return readFailure(errno);
    struct SourceCloser {
        int fd;
        ~SourceCloser() { ::close(fd); }
    } closer{source};
    struct stat status {};
    if (::fstat(source, &status) != 0)
        return readFailure(errno);
    if (!S_ISREG(status.st_mode)) // swapped since it was looked at
        return notAFile(status.st_mode);

    ReplacingFile copy(target);
    if (!copy.open())
        return writeFailure(copy.error());
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(source, buffer.data(), std::size_t(buffer.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return readFailure(errno);
        }
        if (got == 0)
            break;
        if (!copy.write(QByteArrayView(buffer.constData(), got)))
            return writeFailure(copy.error());
    }
    copy.takeAttributesFrom(status);
    return copy.commit() || writeFailure(copy.error());
}

void ReportCommands::SaveFile(const QByteArray& sourcePath, const QByteArray& fileName,
                              ReportEdition edition)
{
    // Nothing selected (a grid without rows), or not a name of one item: nothing to copy.
    if (sourcePath.isEmpty() || fileName.isEmpty() || fileName.contains('/'))
        return;
    const QString folder = m_outputFolder.displayPath();
    const QString shownName = capitals(fileName);
    const QByteArray target = m_outputFolder.filePath(fileName);

    const bool replacing = exists(target);
    if (replacing) {
        const QString question = (edition == ReportEdition::List
                                      ? QStringLiteral("File of this name exists in the Folder '")
                                      : QStringLiteral("File ") + shownName +
                                            QStringLiteral(" exists in the Folder '")) +
                                 folder + QStringLiteral("'. Would you like to replace this file?");
        if (m_dialogs.message(question, MessageIcon::Exclamation, MessageButtons::YesNo) !=
            Answer::Yes)
            return;
    }
    const QString failure = QStringLiteral("The file ") + displayText(fileName) +
                            (replacing ? QStringLiteral(" could not be replaced in ")
                                       : QStringLiteral(" could not be saved in ")) +
                            folder + QStringLiteral(": ");
    if (!copyFileBytes(sourcePath, target, failure))
        return;
    m_dialogs.message(QStringLiteral("File ") + shownName +
                          (replacing ? QStringLiteral(" replaced successfully in ")
                                     : QStringLiteral(" saved successfully in ")) +
                          folder + u'.',
                      MessageIcon::Information);
}

void ReportCommands::CopyFolders(const QByteArray& folderPath, const QByteArray& sizeEntry,
                                 ReportEdition edition)
{
    // Nothing selected (a grid without rows).
    if (folderPath.isEmpty())
        return;
    if (const int error = m_outputFolder.ensureExists()) {
        reportFolderFailure(error);
        return;
    }
    // A folder that holds the output folder would be copied into itself without end.
    const QByteArray source = canonical(folderPath);
    const QByteArray destination = canonical(m_outputFolder.path());
    if (!source.isEmpty() &&
        (destination == source ||
         destination.startsWith(source.endsWith('/') ? source : source + '/'))) {
        m_dialogs.message(QStringLiteral("The folder ") + displayText(folderPath) +
                              QStringLiteral(" holds the folder ") + m_outputFolder.displayPath() +
                              QStringLiteral(" and cannot be copied into it."),
                          MessageIcon::Exclamation);
        return;
    }

    const CopyResult result = m_shell.copyFolderTree(folderPath, m_outputFolder.path());
    m_dialogs.message(copyOutcomeText(result, sizeEntry, edition),
                      result.outcome == CopyResult::Outcome::Finished && result.failures.isEmpty()
                          ? MessageIcon::Information
                          : MessageIcon::Exclamation);
}

QString ReportCommands::copyOutcomeText(const CopyResult& result, const QByteArray& sizeEntry,
                                        ReportEdition edition) const
{
    if (result.outcome == CopyResult::Outcome::NotStarted)
        return result.error + QStringLiteral(" Nothing was copied.");
    const QString folder = m_outputFolder.displayPath();
    const QString entry = capitals(sizeEntry);
    const QString subject =
        edition == ReportEdition::List
            ? QStringLiteral("Folder/ Sub-Folders of the Folder '") + entry + u'\''
            : QStringLiteral("Folder/ Sub-Folders of ") + entry;
    QString text;
    if (result.outcome == CopyResult::Outcome::Cancelled)
        text = subject + QStringLiteral(" not fully copied to '") + folder +
               QStringLiteral("' folder: the copy was cancelled.");
    else
        text = subject + QStringLiteral(" copied to '") + folder + QStringLiteral("' folder");
    if (result.failures.isEmpty())
        return text;

    static constexpr qsizetype kFailuresListed = 10;
    text += result.outcome == CopyResult::Outcome::Cancelled
                ? QStringLiteral("\r\nThese items could not be copied:")
                : QStringLiteral(", except these items:");
    for (qsizetype i = 0; i < result.failures.size() && i < kFailuresListed; ++i) {
        text += kLineEnd + displayText(result.failures[i].path) + QStringLiteral(" (") +
                result.failures[i].error + u')';
    }
    if (result.failures.size() > kFailuresListed)
        text += kLineEnd + QStringLiteral("and ") +
                QString::number(result.failures.size() - kFailuresListed) + QStringLiteral(" more");
    return text;
}

void ReportCommands::Label4_Click(int index)
{
    if (index != 1)
        return;
    const QString question = QStringLiteral("Listed files are saved in the folder ") +
                             m_outputFolder.displayPath() +
                             QStringLiteral("/. Would you like to open this Folder?");
    if (m_dialogs.message(question, MessageIcon::Information, MessageButtons::YesNo) != Answer::Yes)
        return;
    if (const int error = m_outputFolder.ensureExists()) {
        reportFolderFailure(error);
        return;
    }
    m_shell.showFolder(m_outputFolder.path());
}

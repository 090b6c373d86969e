#include "ReportCommands.h"

#include "ElapsedTime.h"

#include "Clock.h"
#include "Dialogs.h"
#include "FolderTreeCopy.h"
#include "ListEntries.h"
#include "ListingText.h"
#include "ParallelEntries.h"
#include "PathText.h"
#include "RegularFile.h"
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

// A message that holds paths: its lines break inside them only after a "/".
static MessageRequest aboutPaths(const QString& text, MessageIcon icon, const QStringList& paths,
                                 MessageButtons buttons = MessageButtons::Ok)
{
    MessageRequest request;
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    request.paths = paths;
    return request;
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
    m_dialogs.message(aboutPaths(QStringLiteral("The folder ") + folder +
                                     QStringLiteral(" could not be created: ") + why + u'.',
                                 MessageIcon::Exclamation, {folder}));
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
    QStringList shownPaths;
    for (const QByteArray& path : paths)
        shownPaths.append(displayText(path));
    m_dialogs.message(aboutPaths(done, MessageIcon::Information, shownPaths));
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
    m_dialogs.message(
        aboutPaths(QStringLiteral("Following Text File created & saved successfully:\t\t") +
                       kLineEnd + kLineEnd + displayText(path),
                   MessageIcon::Information, {displayText(path)}));
}

static QString copyingLabel(const QByteArray& source, const QString& folder)
{
    return QStringLiteral("Copying '%1' into '%2'").arg(displayText(source), folder);
}

ReportCommands::FileCopy ReportCommands::copyFileBytes(const QByteArray& sourcePath,
                                                       const QByteArray& target,
                                                       const QString& failureText) const
{
    const auto readFailure = [&](int error) {
        m_dialogs.message(aboutPaths(QStringLiteral("The file ") + displayText(sourcePath) +
                                         QStringLiteral(" could not be read: ") +
                                         qt_error_string(error) + u'.',
                                     MessageIcon::Exclamation, {displayText(sourcePath)}));
        return FileCopy::Failed;
    };
    const auto writeFailure = [&](const QString& reason) {
        m_dialogs.message(aboutPaths(failureText + reason + u'.', MessageIcon::Exclamation,
                                     {m_outputFolder.displayPath()}));
        return FileCopy::Failed;
    };
    // Opening a FIFO waits for a writer and a device reads without end: only regular files are
    // read, and they are told apart before anything is opened.
    const auto notAFile = [&](mode_t mode) {
        m_dialogs.message(aboutPaths(QStringLiteral("The file ") + displayText(sourcePath) +
                                         QStringLiteral(" cannot be copied: it is ") +
                                         itemKindText(mode) +
                                         QStringLiteral(", not a regular file."),
                                     MessageIcon::Exclamation, {displayText(sourcePath)}));
        return FileCopy::Failed;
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
        return error == 0 ? FileCopy::Copied : writeFailure(qt_error_string(error));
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
    copy.takeAttributesFrom(status);
    if (!copy.open())
        return writeFailure(copy.errorText());
    bool copied = false;
    // A large file takes a while: off the UI thread, behind a progress box with Cancel.
    m_dialogs.runWithProgress(
        copyingLabel(sourcePath, m_outputFolder.displayPath()),
        {displayText(sourcePath), m_outputFolder.displayPath()}, [&](JobProgress& progress) {
            const auto bytesDone = [&](qint64 bytes) {
                return progress.report(bytes, qint64(status.st_size));
            };
            copied = copy.copyFrom(source, status, bytesDone) && copy.commit();
        });
    if (copied)
        return FileCopy::Copied;
    if (copy.error() == ECANCELED)
        return FileCopy::Cancelled;
    return writeFailure(copy.errorText());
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
        if (m_dialogs.message(aboutPaths(question, MessageIcon::Exclamation, {folder},
                                         MessageButtons::YesNo)) != Answer::Yes)
            return;
    }
    const QString failure = QStringLiteral("The file ") + displayText(fileName) +
                            (replacing ? QStringLiteral(" could not be replaced in ")
                                       : QStringLiteral(" could not be saved in ")) +
                            folder + QStringLiteral(": ");
    switch (copyFileBytes(sourcePath, target, failure)) {
    case FileCopy::Copied:
        break;
    case FileCopy::Cancelled:
        m_dialogs.message(aboutPaths(QStringLiteral("The file ") + displayText(fileName) +
                                         (replacing ? QStringLiteral(" was not replaced in ")
                                                    : QStringLiteral(" was not saved in ")) +
                                         folder + QStringLiteral(": the copy was cancelled."),
                                     MessageIcon::Exclamation, {folder}));
        return;
    case FileCopy::Failed:
        return;
    }
    m_dialogs.message(aboutPaths(QStringLiteral("File ") + shownName +
                                     (replacing ? QStringLiteral(" replaced successfully in ")
                                                : QStringLiteral(" saved successfully in ")) +
                                     folder + u'.',
                                 MessageIcon::Information, {folder}));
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
        m_dialogs.message(aboutPaths(
            QStringLiteral("The folder ") + displayText(folderPath) +
                QStringLiteral(" holds the folder ") + m_outputFolder.displayPath() +
                QStringLiteral(" and cannot be copied into it."),
            MessageIcon::Exclamation, {displayText(folderPath), m_outputFolder.displayPath()}));
        return;
    }

    FolderTreeCopy copy(folderPath, m_outputFolder.path());
    // Asked from the copy's thread; the box itself opens on the UI thread.
    copy.setReplaceQuestion([this](const QByteArray& existing) { return askReplace(existing); });
    CopyResult result;
    m_dialogs.runWithProgress(copyingLabel(folderPath, m_outputFolder.displayPath()),
                              {displayText(folderPath), m_outputFolder.displayPath()},
                              [&](JobProgress& progress) {
                                  copy.setProgress([&progress](qint64 done, qint64 total) {
                                      return progress.report(done, total);
                                  });
                                  result = copy.run();
                              });
    m_dialogs.message(copyOutcome(result, sizeEntry, edition));
}

ReplaceAnswer ReportCommands::askReplace(const QByteArray& existingPath) const
{
    MessageRequest question;
    question.text = QStringLiteral("The item '%1' already exists.\r\nWould you like to replace it?")
                        .arg(displayText(existingPath));
    question.icon = MessageIcon::Question;
    question.buttons = MessageButtons::YesNoAllCancel;
    question.paths = {displayText(existingPath)};
    switch (m_dialogs.message(question)) {
    case Answer::Yes:
        return ReplaceAnswer::Replace;
    case Answer::YesToAll:
        return ReplaceAnswer::ReplaceAll;
    case Answer::No:
        return ReplaceAnswer::Skip;
    case Answer::NoToAll:
        return ReplaceAnswer::SkipAll;
    default:
        return ReplaceAnswer::Cancel;
    }
}

static QString itemCount(qint64 count)
{
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

MessageRequest ReportCommands::copyOutcome(const CopyResult& result, const QByteArray& sizeEntry,
                                           ReportEdition edition) const
{
    MessageRequest message;
    message.icon = MessageIcon::Exclamation;
    if (result.outcome == CopyResult::Outcome::NotStarted) {
        message.text = result.error + QStringLiteral(" Nothing was copied.");
        return message;
    }
    const QString folder = m_outputFolder.displayPath();
    message.paths = {folder};
    const QString entry = capitals(sizeEntry);
    const QString subject =
        edition == ReportEdition::List
            ? QStringLiteral("Folder/ Sub-Folders of the Folder '") + entry + u'\''
            : QStringLiteral("Folder/ Sub-Folders of ") + entry;
    const bool cancelled = result.outcome == CopyResult::Outcome::Cancelled;
    if (cancelled) {
        message.text = subject + QStringLiteral(" not fully copied to '") + folder +
                       QStringLiteral("' folder: the copy was cancelled.");
    } else {
        message.text =
            subject + QStringLiteral(" copied to '") + folder + QStringLiteral("' folder");
    }
    if (result.failureCount == 0) {
        if (!cancelled)
            message.icon = MessageIcon::Information;
        return message;
    }

    // A few failures in the text; a long list in the details, which scroll.
    static constexpr qsizetype kFailuresInText = 5;
    message.text +=
        cancelled ? kLineEnd + itemCount(result.notCopied) + QStringLiteral(" could not be copied:")
                  : QStringLiteral(", except ") + itemCount(result.notCopied) +
                        QStringLiteral(" that could not be copied:");
    QStringList lines;
    for (const CopyFailure& failure : result.failures) {
        lines.append(displayText(failure.path) + QStringLiteral(" (") + failure.error + u')');
        if (lines.size() <= kFailuresInText) {
            message.text += kLineEnd + lines.last();
            message.paths.append(displayText(failure.path));
        }
    }
    if (result.failureCount > kFailuresInText) {
        message.text += kLineEnd + QStringLiteral("and ") +
                        QString::number(result.failureCount - kFailuresInText) +
                        QStringLiteral(" more, listed in the details");
        if (result.failureCount > result.failures.size()) {
            lines.append(QStringLiteral("and ") +
                         QString::number(result.failureCount - result.failures.size()) +
                         QStringLiteral(" more"));
        }
        message.details = lines.join(u'\n');
    }
    return message;
}

void ReportCommands::Label4_Click(int index)
{
    if (index != 1)
        return;
    const QString question = QStringLiteral("Listed files are saved in the folder ") +
                             m_outputFolder.displayPath() +
                             QStringLiteral("/. Would you like to open this Folder?");
    if (m_dialogs.message(aboutPaths(question, MessageIcon::Information,
                                     {m_outputFolder.displayPath() + u'/'},
                                     MessageButtons::YesNo)) != Answer::Yes)
        return;
    if (const int error = m_outputFolder.ensureExists()) {
        reportFolderFailure(error);
        return;
    }
    m_shell.showFolder(m_outputFolder.path());
}

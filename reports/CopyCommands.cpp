// The commands that copy an item into the output folder: "Save This File" and "Copy this Folder".
#include "ReportCommands.h"

#include "Dialogs.h"
#include "DisplayText.h"
#include "FolderPaths.h"
#include "FolderTreeCopy.h"
#include "RegularFile.h"
#include "ReplacingFile.h"
#include "ReportMessages.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Both texts go in with one arg() call: with chained calls, a "%2" inside the source's name would
// be taken for the folder's place.
static QString copyingLabel(const QByteArray& source, const QString& folder)
{
    return QStringLiteral("Copying '%1' into '%2'").arg(displayText(source), folder);
}

// Copies one link or regular file to `target`. Every Failed has already shown its box here, so the
// caller adds none; Cancelled shows nothing and is left to the caller to word. `failureText` is
// the start of a sentence, used when the writing side fails; errors on the reading side have their
// own text.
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
    // lstat describes a link itself, not what it leads to; with stat the link branch below would
    // never be taken.
    if (::lstat(sourcePath.constData(), &item) != 0)
        return readFailure(errno);
    if (S_ISLNK(item.st_mode)) {
        // A link is copied as a link, never followed.
        QByteArray linkText(qsizetype(item.st_size) + 1, Qt::Uninitialized);
        const ssize_t length =
            ::readlink(sourcePath.constData(), linkText.data(), std::size_t(linkText.size()));
        if (length < 0)
            return readFailure(errno);
        // The buffer is one byte longer than the size lstat gave, so a full buffer means the text
        // may have been cut. With a size of 10 the buffer holds 11: a length of 10 is the whole
        // text, 11 means the link has grown since. readlink adds no terminating zero, hence the
        // truncate to the length it returned.
        if (length >= linkText.size())
            return readFailure(ENAMETOOLONG); // it changed meanwhile
        linkText.truncate(length);
        const int error = placeSymlink(linkText, target);
        return error == 0 ? FileCopy::Copied : writeFailure(qt_error_string(error));
    }
    if (!S_ISREG(item.st_mode))
        return notAFile(item.st_mode);

    // The name may lead to something else since lstat. O_NOFOLLOW makes the open fail on a link
    // put there meanwhile, and O_NONBLOCK keeps it from waiting for a writer if it is now a FIFO.
    const int source =
        ::open(sourcePath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (source < 0)
        return readFailure(errno);
    // Closes the source on every return below, the early failures included.
    struct SourceCloser {
        int fd;
        ~SourceCloser() { ::close(fd); }
    } closer{source};
    struct stat status {};
    // fstat asks about the open descriptor, so this status belongs to the very file that is read,
    // whatever happens to the name. The attributes and the total size for the progress box are
    // taken from it, not from the lstat result.
    if (::fstat(source, &status) != 0)
        return readFailure(errno);
    if (!S_ISREG(status.st_mode)) // swapped since it was looked at
        return notAFile(status.st_mode);

    ReplacingFile copy(target);
    copy.takeAttributesFrom(status);
    if (!copy.open())
        return writeFailure(copy.errorText());
    // The job writes this and uses other locals by reference, so the code relies on
    // runWithProgress returning only when the job has ended. It stays false unless both the copy
    // and the commit succeed.
    bool copied = false;
    // A large file takes a while: off the UI thread, behind a progress box with Cancel.
    m_dialogs.runWithProgress(
        copyingLabel(sourcePath, m_outputFolder.displayPath()),
        {displayText(sourcePath), m_outputFolder.displayPath()}, [&](JobProgress& progress) {
            const auto bytesDone = [&](qint64 bytes) {
                return progress.report(bytes, qint64(status.st_size));
            };
            // The && keeps commit() from running after a copy that failed or was cancelled.
            copied = copy.copyFrom(source, status, bytesDone) && copy.commit();
        });
    if (copied)
        return FileCopy::Copied;
    // A cancelled copy ends as an error too, told apart by ECANCELED; it must be tested before the
    // general failure, which would show a box about a write error.
    if (copy.error() == ECANCELED)
        return FileCopy::Cancelled;
    return writeFailure(copy.errorText());
}

// Copies one file into the output folder under `fileName`, asking first if the name is taken.
// `edition` changes only the wording of that question.
void ReportCommands::SaveFile(const QByteArray& sourcePath, const QByteArray& fileName,
                              ReportEdition edition)
{
    // Nothing selected (a grid without rows), or not a name of one item: nothing to copy.
    if (sourcePath.isEmpty() || fileName.isEmpty() || fileName.contains('/'))
        return;
    const QString folder = m_outputFolder.displayPath();
    const QString shownName = capitals(fileName);
    const QByteArray target = m_outputFolder.filePath(fileName);

    // Looked up once, before the copy: afterwards the target exists in either case, and the
    // closing messages could no longer tell replaced from saved.
    const bool replacing = itemExists(target);
    if (replacing) {
        const QString question = (edition == ReportEdition::List
                                      ? QStringLiteral("File of this name exists in the Folder '")
                                      : QStringLiteral("File ") + shownName +
                                            QStringLiteral(" exists in the Folder '")) +
                                 folder + QStringLiteral("'. Would you like to replace this file?");
        // Any answer other than Yes leaves the existing file alone and ends without a further
        // message.
        if (m_dialogs.message(aboutPaths(question, MessageIcon::Exclamation, {folder},
                                         MessageButtons::YesNo)) != Answer::Yes)
            return;
    }
    // Ends in a colon and a space because copyFileBytes appends the reason and a full stop, as in
    // "The file a.txt could not be saved in /out: No space left on device."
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

// Copies a whole folder tree into the output folder, then shows one closing box for whatever came
// of it. `sizeEntry` is used only in the wording of that box.
void ReportCommands::CopyFolders(const QByteArray& folderPath, const QByteArray& sizeEntry,
                                 ReportEdition edition)
{
    // Nothing selected (a grid without rows).
    if (folderPath.isEmpty())
        return;
    // A result other than 0 is the error number. This comes first because the test below and the
    // copy both work on the output folder's path.
    if (const int error = m_outputFolder.ensureExists()) {
        reportFolderFailure(error);
        return;
    }
    // A folder that holds the output folder would be copied into itself without end.
    struct stat source {};
    // stat follows links, so a folder selected through a link is compared as the folder it leads
    // to.
    if (::stat(folderPath.constData(), &source) == 0 && leadsInto(m_outputFolder.path(), source)) {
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
    // Filled in by the job and read only after runWithProgress has returned.
    CopyResult result;
    m_dialogs.runWithProgress(copyingLabel(folderPath, m_outputFolder.displayPath()),
                              {displayText(folderPath), m_outputFolder.displayPath()},
                              [&](JobProgress& progress) {
                                  // Set inside the job because `progress` exists only there; the
                                  // callback holds a reference to it and is meant for the run()
                                  // that follows.
                                  copy.setProgress([&progress](qint64 done, qint64 total) {
                                      return progress.report(done, total);
                                  });
                                  result = copy.run();
                              });
    m_dialogs.message(copyOutcome(result, sizeEntry, edition));
}

// Turns the box's answer into the copy's terms. The two "to all" answers are passed on as such;
// remembering them for later items is left to the copy.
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
    // Cancel and any answer not listed above end here, so nothing is replaced without a Yes.
    default:
        return ReplaceAnswer::Cancel;
    }
}

static QString itemCount(qint64 count)
{
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

// Builds the closing message in steps: a copy that never started gets its error alone; otherwise a
// sentence says copied or cancelled, and the failures, if any, are added to it. The icon stays
// Exclamation unless the copy ran to its end without a failure.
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
    // A cancelled copy without failures also returns here, but keeps the Exclamation icon.
    if (result.failureCount == 0) {
        if (!cancelled)
            message.icon = MessageIcon::Information;
        return message;
    }

    // A few failures in the text; a long list in the details, which scroll.
    static constexpr qsizetype kFailuresInText = 5;
    // The cancelled sentence is already complete, so the count starts a new line; the other one
    // has no full stop yet and runs on, as in "copied to '/out' folder, except 2 items that could
    // not be copied:".
    message.text +=
        cancelled ? kLineEnd + itemCount(result.notCopied) + QStringLiteral(" could not be copied:")
                  : QStringLiteral(", except ") + itemCount(result.notCopied) +
                        QStringLiteral(" that could not be copied:");
    QStringList lines;
    for (const CopyFailure& failure : result.failures) {
        lines.append(displayText(failure.path) + QStringLiteral(" (") + failure.error + u')');
        // The size is tested after the append, so exactly the first five failures go into the
        // text. Only their paths join message.paths, which thus matches what the text names.
        if (lines.size() <= kFailuresInText) {
            message.text += kLineEnd + lines.last();
            message.paths.append(displayText(failure.path));
        }
    }
    // failureCount may exceed the failures kept in the list. With 12 failures of which 8 are kept,
    // the text shows 5 and "and 7 more, listed in the details"; the details hold all 8 lines, the
    // first five again among them, and then "and 4 more".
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

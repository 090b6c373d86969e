#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <sys/stat.h>

// Writes a file that replaces its target only once it is complete: the bytes go through a buffer
// into a temporary file beside the target, which is synced and then renamed over it. Until
// commit() succeeds the target stays as it was; a failed or abandoned file leaves no temporary.
// A replaced regular file's permission bits (never its set-user-ID or set-group-ID bit) and its
// group carry over to the new one; a copy takes its source's permission bits and times instead.
class ReplacingFile {
public:
    // Whether a target that may not be written is refused, as writing it in place would be, or
    // replaced all the same (its folder may be written, which is all a rename needs).
    enum class ReadOnlyTarget { Refuse, Replace };
    // The bytes copied so far; false cancels the copy.
    using Progress = std::function<bool(qint64 bytesDone)>;

    explicit ReplacingFile(QByteArray target, ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse);
    // `name` in the folder open at `folderFd`, which must stay open while this object is used:
    // no path is formed, so the folder may lie at any depth.
    ReplacingFile(int folderFd, QByteArray name, ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Fails, like creating the file in place would, when the target exists but is a folder or
    // (with ReadOnlyTarget::Refuse) may not be written, or when its folder is missing or closed.
    bool open();
    // False once any step has failed; later writes are ignored.
    bool write(QByteArrayView bytes);
    // Copies the data of the regular file open at `source` (`status` is its fstat) into the
    // file, which must still be empty: a clone where the file system shares blocks, otherwise
    // its data extents only, so holes stay holes. When the data needs more room than the target
    // has free, the copy is refused before any byte is written (ENOSPC). A cancel from
    // `progress` fails with ECANCELED.
    bool copyFrom(int source, const struct stat& status, const Progress& progress = {});
    // Gives the file the permission bits (without set-ID bits) and times of `source`, as a copy
    // keeps them. Called before open(), the file stays private until it is complete.
    void takeAttributesFrom(const struct stat& source) { m_attributes = source; }
    // Starts writing what write() has handed to the file system so far out to the disk, and
    // returns without waiting for it: called now and then while a large file is written, it
    // leaves finish() little to wait for. Safe on another thread while write() runs; a hint only
    // (finish() reports what fails).
    void startWriteBack() const;
    // Whether finish() syncs the data now, or only starts writing it out and leaves the sync to
    // commit(): a batch of small files then waits for the disk about once, not once a file.
    enum class DataSync { Now, Later };
    // Flushes, syncs (or starts to) and closes the temporary file; the target is not touched yet.
    bool finish(DataSync sync = DataSync::Now);
    // finish(), then renames over the target. The folder's entry is synced too unless the caller
    // syncs the folder itself once it has placed several files in it.
    bool commit(bool syncFolder = true);

    // The errno of the first failure, 0 while none.
    int error() const { return m_error; }
    // The first failure as the end of a sentence, e.g. "No space left on device".
    QString errorText() const;

private:
    friend int replaceTogether(std::span<ReplacingFile* const> files, bool syncFolders);

    struct SpaceShortage {
        qint64 needed;
        qint64 free;
    };

    bool fail(int error);
    bool flush();
    bool writeAll(QByteArrayView bytes);
    bool keepAttributes();
    bool syncLater();
    bool hasRoomFor(const struct stat& source);
    void discard();

    QByteArray m_target; // the path, or the name in m_folderFd
    QByteArray m_name;
    QByteArray m_temporary;
    QByteArray m_buffer;
    std::optional<struct stat> m_attributes;
    std::optional<struct stat> m_replaced; // the regular file that stands at the target
    std::optional<SpaceShortage> m_shortage;
    ReadOnlyTarget m_readOnly;
    int m_folderFd = -1;
    bool m_ownsFolder = false;
    int m_fd = -1;
    int m_writeBackFd = -1; // the temporary file's, open until the end for startWriteBack
    int m_error = 0;
    bool m_finished = false;
    bool m_syncPending = false; // finished with DataSync::Later, not synced yet
};

// Puts finished files in place together: either every target holds its new file, or (on a
// failure) every target is as it was and no temporary file stays. Returns 0 or the errno of the
// failure.
int replaceTogether(std::span<ReplacingFile* const> files, bool syncFolders = true);

// Puts a symbolic link holding `linkText` in place of a target, which stays as it was on a
// failure (a folder there is refused). Returns 0 or the errno of the failure.
int placeSymlink(const QByteArray& linkText, const QByteArray& target);
int placeSymlink(const QByteArray& linkText, int folderFd, const QByteArray& name);

// Syncs the entries of the folder open at `folderFd` (opened for reading or as a path only), so
// renames into it last. A failure loses nothing that is not in place already and is not told.
void syncFolder(int folderFd);

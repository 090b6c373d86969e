#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <span>
#include <sys/stat.h>

// Writes a file that replaces `target` only once it is complete: the bytes go through a buffer
// into a temporary file beside the target, which is synced and then renamed over it. Until
// commit() succeeds the target stays as it was; a failed or abandoned file leaves no temporary.
// A replaced file's permission bits and group carry over to the new one.
class ReplacingFile {
public:
    explicit ReplacingFile(QByteArray target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Fails, like creating the file in place would, when the target exists but may not be
    // written or is a folder, or when its folder is missing or closed to us.
    bool open();
    // False once any step has failed; later writes are ignored.
    bool write(QByteArrayView bytes);
    // Gives the file the permission bits (without set-id bits) and times of `source`, as a copy
    // keeps them.
    void takeAttributesFrom(const struct stat& source) { m_attributes = source; }
    // Starts writing what write() has handed to the file system so far out to the disk, and
    // returns without waiting for it: called now and then while a large file is written, it
    // leaves finish() little to wait for. Safe on another thread while write() runs; a hint only
    // (finish() reports what fails).
    void startWriteBack() const;
    // Flushes, syncs and closes the temporary file; the target is not touched yet.
    bool finish();
    // finish(), then renames over the target.
    bool commit();

    // The errno of the first failure, 0 while none.
    int error() const { return m_error; }
    const QByteArray& target() const { return m_target; }

private:
    friend int replaceTogether(std::span<ReplacingFile* const> files);

    bool fail(int error);
    bool flush();
    bool writeAll(QByteArrayView bytes);
    bool keepAttributes();
    void discard();

    QByteArray m_target;
    QByteArray m_temporary;
    QByteArray m_buffer;
    std::optional<struct stat> m_attributes;
    std::optional<struct stat> m_replaced; // the regular file that stands at the target
    int m_fd = -1;
    int m_writeBackFd = -1; // the temporary file's, open until the end for startWriteBack
    int m_error = 0;
    bool m_finished = false;
};

// Puts finished files in place together: either every target holds its new file, or (on a
// failure) every target is as it was and no temporary file stays. Returns 0 or the errno of the
// failure.
int replaceTogether(std::span<ReplacingFile* const> files);

// Puts a symbolic link holding `linkText` in place of `target`, which stays as it was on a
// failure (a folder there is refused). Returns 0 or the errno of the failure.
int placeSymlink(const QByteArray& linkText, const QByteArray& target);

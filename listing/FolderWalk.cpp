#include "FolderWalk.h"

#include "FolderReader.h"
#include "ShortReads.h"

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Node = ListingStore::Node;

// One open folder on the path from the start folder down to the folder being read.
struct Frame {
    int fd = -1;
    Node node = ListingStore::kRoot;
    std::vector<Node> subfolders;
    std::size_t next = 0;
    std::uint64_t bytes = 0; // its own files and the sub-folders finished so far
};

// Every open folder on the current path holds a descriptor, so a deep tree needs many.
void raiseOpenFileLimit()
{
    static const bool raised = [] {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        return true;
    }();
    (void)raised;
}

class Walk {
public:
    Walk(const QByteArray& root, const WalkOptions& options) : m_options(options), m_rootPath(root)
    {
        m_result.store = std::make_shared<ListingStore>(root);
    }

    WalkResult run();

private:
    enum class FileUse { KeepForLater, List };

    void readFolder(Frame& frame, FileUse use);
    std::uint64_t measureTree(int fd);
    std::uint64_t measureSubfolder(int parentFd, Node node);
    bool admitFile();
    void listStartFolderFiles();
    bool roomFor(QByteArrayView name);
    bool stopping() const;
    void folderRead();

    const WalkOptions& m_options;
    QByteArray m_rootPath;
    WalkResult m_result;
    FolderReader m_reader;
    std::vector<Node> m_startFolderFiles;
    bool m_startFolderFilesListed = false;
    bool m_aborted = false; // the file limit was reached: nothing more is listed
    std::int64_t m_foldersRead = 0;
    std::chrono::steady_clock::time_point m_lastProgress = std::chrono::steady_clock::now();
};

bool Walk::roomFor(QByteArrayView name)
{
    ListingStore& store = *m_result.store;
    if (store.hasRoomFor(name) && store.fileCount() < std::numeric_limits<std::int32_t>::max())
        return true;
    m_result.stoppedEarly = true;
    return false;
}

bool Walk::stopping() const
{
    return m_result.stoppedEarly ||
           (m_options.cancel && m_options.cancel->load(std::memory_order_relaxed));
}

// The file-limit check, made for each file before it is listed.
bool Walk::admitFile()
{
    if (!m_options.fileLimit)
        return true;
    if (m_result.FileCount == kAbortMark)
        return false;
    if (++m_result.FileCount > *m_options.fileLimit) {
        m_result.FileCount = kAbortMark;
        m_result.limitReached = true;
        m_aborted = true;
        return false;
    }
    return true;
}

void Walk::readFolder(Frame& frame, FileUse use)
{
    ListingStore& store = *m_result.store;
    m_reader.forEach(frame.fd, [&](const char* name, std::size_t length, unsigned char type) {
        const QByteArrayView nameView(name, qsizetype(length));
        struct stat status {};
        bool haveStatus = false;
        if (type == DT_UNKNOWN) {
            haveStatus = ::fstatat(frame.fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
            type = haveStatus && S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_DIR) {
            if (roomFor(nameView))
                frame.subfolders.push_back(store.addNode(frame.node, nameView));
            return;
        }
        if (!haveStatus)
            haveStatus = ::fstatat(frame.fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
        frame.bytes += haveStatus ? std::uint64_t(status.st_size) : 0;

        if (use == FileUse::KeepForLater) {
            if (roomFor(nameView))
                m_startFolderFiles.push_back(store.addNode(frame.node, nameView));
        } else if (!m_aborted && admitFile() && roomFor(nameView)) {
            store.appendFile(store.addNode(frame.node, nameView));
        }
    });
    folderRead();
}

void Walk::folderRead()
{
    ++m_foldersRead;
    if (!m_options.progress)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastProgress >= std::chrono::milliseconds(100)) {
        m_lastProgress = now;
        m_options.progress(m_foldersRead, m_result.store->fileCount());
    }
}

// The bytes of every file below an opened folder that is not listed; closes `fd`.
std::uint64_t Walk::measureTree(int fd)
{
    struct Pending {
        int fd;
        std::vector<std::string> subfolders;
        std::size_t next = 0;
    };
    std::uint64_t bytes = 0;
    std::vector<Pending> stack;
    auto read = [&](int folderFd) {
        Pending pending{folderFd, {}};
        m_reader.forEach(folderFd, [&](const char* name, std::size_t length, unsigned char type) {
            struct stat status {};
            const bool haveStatus = ::fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
            if (type == DT_DIR || (type == DT_UNKNOWN && haveStatus && S_ISDIR(status.st_mode)))
                pending.subfolders.emplace_back(name, length);
            else if (haveStatus)
                bytes += std::uint64_t(status.st_size);
        });
        stack.push_back(std::move(pending));
    };
    read(fd);
    while (!stack.empty() && !stopping()) {
        Pending& top = stack.back();
        if (top.next == top.subfolders.size()) {
            ::close(top.fd);
            stack.pop_back();
            continue;
        }
        const int child = FolderReader::openSubfolder(top.fd, top.subfolders[top.next++].c_str());
        if (child >= 0)
            read(child);
    }
    for (const Pending& left : stack)
        ::close(left.fd);
    return bytes;
}

std::uint64_t Walk::measureSubfolder(int parentFd, Node node)
{
    const std::string name(m_result.store->name(node).toByteArray().toStdString());
    const int fd = FolderReader::openSubfolder(parentFd, name.c_str());
    return fd < 0 ? 0 : measureTree(fd);
}

void Walk::listStartFolderFiles()
{
    m_startFolderFilesListed = true;
    for (Node file : m_startFolderFiles) {
        if (!admitFile())
            break;
        m_result.store->appendFile(file);
    }
    m_startFolderFiles = {};
}

WalkResult Walk::run()
{
    raiseOpenFileLimit();
    m_reader.setShortReadEndsFolder(shortReadEndsFolder(m_rootPath));
    ListingStore& store = *m_result.store;
    std::vector<Frame> stack;
    stack.push_back({});
    stack.back().fd = ::open(m_rootPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (stack.back().fd >= 0)
        readFolder(stack.back(), FileUse::KeepForLater);

    while (!stack.empty()) {
        if (stopping())
            break;
        Frame& top = stack.back();
        if (top.fd >= 0 && top.next < top.subfolders.size()) {
            const Node folder = top.subfolders[top.next++];
            if (m_aborted) {
                // Past the limit the walk only measures: the folders being unwound still need
                // the size of their whole tree.
                top.bytes += measureSubfolder(top.fd, folder);
                continue;
            }
            Frame child;
            child.node = folder;
            const std::string name(store.name(folder).toByteArray().toStdString());
            child.fd = FolderReader::openSubfolder(top.fd, name.c_str());
            if (child.fd >= 0)
                readFolder(child, FileUse::List);
            if (m_aborted && child.fd >= 0) {
                // The limit was reached among this folder's files: it is not listed, but it
                // counts towards the size of the folders above it.
                for (; child.next < child.subfolders.size(); ++child.next)
                    child.bytes += measureSubfolder(child.fd, child.subfolders[child.next]);
                ::close(child.fd);
                top.bytes += child.bytes;
                continue;
            }
            stack.push_back(std::move(child));
            continue;
        }

        // Every sub-folder of `top` is done.
        if (!m_aborted && !m_startFolderFilesListed && store.folderCount() == 0)
            listStartFolderFiles();
        if (top.fd >= 0)
            ::close(top.fd);
        const Frame done = std::move(top);
        stack.pop_back();
        if (stack.empty())
            break;
        store.appendFolder(done.node, done.bytes);
        stack.back().bytes += done.bytes;
    }
    for (const Frame& left : stack)
        if (left.fd >= 0)
            ::close(left.fd);

    m_result.FolderCount = std::int32_t(store.folderCount());
    store.shrinkToFit();
    return std::move(m_result);
}

} // namespace

WalkResult sbBrowseAll(const QByteArray& sStartPath, const WalkOptions& options)
{
    return Walk(sStartPath, options).run();
}

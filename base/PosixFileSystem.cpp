#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>

#include "base/FileSystem.h"
#include "base/UserError.h"

namespace quillfax {

namespace {

std::string reason(int error) { return std::strerror(error); }

// Owns one file descriptor and closes it on every path.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            if (fd_ >= 0) {
                ::close(fd_);
            }
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

    // False when the close reports an error (data may not have reached the disk).
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        // On Linux the descriptor is gone even when close fails, so no retry.
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::error_code lastError() { return {errno, std::generic_category()}; }

class PosixWritableFile final : public WritableFile {
public:
    PosixWritableFile(FileDescriptor fd, std::string name)
        : fd_(std::move(fd)), name_(std::move(name))
    {
    }

    void write(std::span<const std::uint8_t> bytes) override
    {
        if (!fd_.isOpen()) {
            fail(EBADF);
        }
        const std::uint8_t* data = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_.get(), data, left);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                fail(n == 0 ? ENOSPC : errno);
            }
            data += n;
            left -= static_cast<std::size_t>(n);
        }
    }

    std::error_code reserve(std::uint64_t size) override
    {
        if (size == 0) {
            return {};
        }
        const auto length = static_cast<off_t>(size);
        // Blocks for the whole length, the file's length left as it is.
        if (::fallocate(fd_.get(), FALLOC_FL_KEEP_SIZE, 0, length) == 0) {
            return {};
        }
        if (errno != EOPNOTSUPP && errno != ENOSYS) {
            return lastError();
        }
        // A file system without fallocate: the library's form fills only holes.
        const int error = ::posix_fallocate(fd_.get(), 0, length);
        return {error, std::generic_category()};
    }

    void cutTo(std::uint64_t size) override
    {
        while (::ftruncate(fd_.get(), static_cast<off_t>(size)) != 0) {
            if (errno != EINTR) {
                fail(errno);
            }
        }
    }

    void commit() override
    {
        if (!fd_.isOpen()) {
            fail(EBADF);
        }
        // EINVAL: a device or pipe that has nothing to sync.
        const int syncError = ::fsync(fd_.get()) == 0 || errno == EINVAL ? 0 : errno;
        const int closeError = fd_.close() ? 0 : errno;
        if (syncError != 0 || closeError != 0) {
            fail(syncError != 0 ? syncError : closeError);
        }
    }

private:
    [[noreturn]] void fail(int error) const
    {
        throw UserError(ErrorKind::FileIo, streamWriteMessage(name_, reason(error)));
    }

    FileDescriptor fd_;
    std::string name_;
};

// The extended attributes of `from` that the saver may set (user attributes,
// ACLs, a security label) copied to the file `to`; the others stay behind.
void copyExtendedAttributes(const std::string& from, int to)
{
    std::vector<char> names(
        static_cast<std::size_t>(std::max<ssize_t>(::listxattr(from.c_str(), nullptr, 0), 0)));
    const ssize_t listed =
        names.empty() ? 0 : ::listxattr(from.c_str(), names.data(), names.size());
    std::vector<char> value;
    for (ssize_t at = 0; at < listed;) {
        const char* name = names.data() + at;
        at += static_cast<ssize_t>(std::strlen(name)) + 1;
        const ssize_t size = ::getxattr(from.c_str(), name, nullptr, 0);
        if (size < 0) {
            continue;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::getxattr(from.c_str(), name, value.data(), value.size());
        if (got >= 0) {
            [[maybe_unused]] const int set =
                ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0);
        }
    }
}

// A new file taking the place of `standsFor` gets its permissions, its
// extended attributes and, where allowed, its owner and group; without one it
// keeps the permissions it was created with.
void takeOverAttributes(int fd, const std::string& standsFor)
{
    struct stat st = {};
    if (::stat(standsFor.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Only root may give a file away; anyone else keeps it as their own,
        // in the file's group where they are a member of it.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            [[maybe_unused]] const int group = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        }
        ::fchmod(fd, st.st_mode & 07777);
        copyExtendedAttributes(standsFor, fd);
    }
}

FileKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode)) {
        return FileKind::Regular;
    }
    if (S_ISDIR(mode)) {
        return FileKind::Directory;
    }
    if (S_ISFIFO(mode)) {
        return FileKind::Fifo;
    }
    if (S_ISCHR(mode)) {
        return FileKind::CharDevice;
    }
    if (S_ISBLK(mode)) {
        return FileKind::BlockDevice;
    }
    return FileKind::Socket;
}

// Reads the open file `fd` from where it stands, at most `maxBytes` bytes.
std::vector<std::uint8_t> readOpenFile(int fd, const struct stat& st, const std::string& path,
                                       std::size_t maxBytes)
{
    // Sized to the file plus one byte, so reaching its end needs no growth. A
    // stream grows by doubling from a start that lands exactly on `maxBytes`:
    // doubling from 4 KiB would step from just under the limit to just over
    // it, holding both blocks at once (twice the limit, not one and a half).
    std::size_t expected = maxBytes;
    while (expected > 4096) {
        expected -= expected / 2;
    }
    if (S_ISREG(st.st_mode) && st.st_size >= 0) {
        expected = static_cast<std::size_t>(st.st_size) + 1;
    }
    std::vector<std::uint8_t> bytes(std::min(expected, maxBytes));
    std::size_t got = 0;
    while (got < maxBytes) {
        if (got == bytes.size()) {
            bytes.resize(std::min(maxBytes, 2 * bytes.size()));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw UserError(ErrorKind::FileIo, streamReadMessage(path, reason(errno)));
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

[[noreturn]] void throwCannotOpen(const std::string& path, const std::string& why)
{
    throw UserError(ErrorKind::FileIo, cannotOpenMessage(path, why));
}

// Unlinked while still held, so that no lock file stays behind; a program
// waiting on the same file finds, once it has it, that the name has gone and
// takes the lock again under the name.
class PosixSaveLock final : public SaveLock {
public:
    PosixSaveLock(FileDescriptor fd, std::string name) : fd_(std::move(fd)), name_(std::move(name))
    {
    }
    ~PosixSaveLock() override { ::unlink(name_.c_str()); }
    PosixSaveLock(const PosixSaveLock&) = delete;
    PosixSaveLock& operator=(const PosixSaveLock&) = delete;

private:
    FileDescriptor fd_;  // the lock goes with the descriptor
    std::string name_;
};

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool PosixFileSystem::isFile(const std::string& path) const
{
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFileSystem::isLink(const std::string& path) const
{
    struct stat st = {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string PosixFileSystem::resolveLinks(const std::string& path) const
{
    // As many links as the kernel follows; past that an open reports the loop.
    constexpr int kMaxLinks = 40;
    std::string current = path;
    for (int i = 0; i < kMaxLinks && isLink(current); ++i) {
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0) {
            break;
        }
        target.resize(static_cast<std::size_t>(n));
        const bool inFolder = target.front() != '/' && current.find('/') != std::string::npos;
        current = inFolder ? folderOf(current) + "/" + target : target;
    }
    return current;
}

namespace {

std::string userName(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry = {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return std::string(found->pw_name) + " (user " + std::to_string(uid) + ")";
    }
    return "user " + std::to_string(uid);
}

// True when the user `uid` is a member of the group `gid`.
bool inGroup(uid_t uid, gid_t gid)
{
    std::vector<char> buffer(16384);
    struct passwd entry = {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return false;
    }
    if (found->pw_gid == gid) {
        return true;
    }
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
            return false;
        }
    }
    groups.resize(static_cast<std::size_t>(count));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// The kernel's rule for protected symbolic links: in a folder that anyone may
// write and only owners delete from, a link is followed only by its owner or
// where it belongs to the folder's owner. Root is no exception.
std::string linkRefusal(const std::string& link)
{
    struct stat linkStat = {};
    struct stat folderStat = {};
    if (::lstat(link.c_str(), &linkStat) != 0 || ::stat(folderOf(link).c_str(), &folderStat) != 0) {
        return "";
    }
    const bool sharedFolder = (folderStat.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    if (!sharedFolder || linkStat.st_uid == ::geteuid() || linkStat.st_uid == folderStat.st_uid) {
        return "";
    }
    return "The symbolic link \"" + link + "\" belongs to " + userName(linkStat.st_uid) +
           ", who is neither you nor the owner of its folder, a folder anyone may write to; it is "
           "not followed.";
}

}  // namespace

FollowedLinks PosixFileSystem::followLinks(const std::string& path) const
{
    constexpr int kMaxLinks = 40;
    FollowedLinks followed{path, {path}, ""};
    for (int i = 0; i < kMaxLinks && isLink(followed.target); ++i) {
        followed.refusal = linkRefusal(followed.target);
        if (!followed.refusal.empty()) {
            return followed;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(followed.target.c_str(), target.data(), target.size());
        if (n <= 0) {
            break;
        }
        target.resize(static_cast<std::size_t>(n));
        const std::string& current = followed.target;
        const bool inFolder = target.front() != '/' && current.find('/') != std::string::npos;
        followed.target = inFolder ? folderOf(current) + "/" + target : target;
        followed.names.push_back(followed.target);
    }
    return followed;
}

bool PosixFileSystem::mayWrite(const std::string& path) const
{
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::optional<std::uint64_t> PosixFileSystem::fileSize(const std::string& path) const
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

FileKind PosixFileSystem::kindOf(const std::string& path) const
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno == ELOOP ? FileKind::LinkLoop : FileKind::Missing;
    }
    return kindOfMode(st.st_mode);
}

namespace {

// Opens `path` for reading with `extraFlags` and fills `st`; a folder is
// refused as the system refuses to read one.
FileDescriptor openForReading(const std::string& path, int extraFlags, struct stat& st)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | extraFlags));
    if (!fd.isOpen()) {
        throwCannotOpen(path, reason(errno));
    }
    if (::fstat(fd.get(), &st) != 0) {
        throwCannotOpen(path, reason(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        throwCannotOpen(path, reason(EISDIR));
    }
    return fd;
}

}  // namespace

std::vector<std::uint8_t> PosixFileSystem::read(const std::string& path, std::size_t maxBytes)
{
    // Without waiting: a FIFO would hold the open until some program writes to it.
    struct stat st = {};
    const FileDescriptor fd = openForReading(path, O_NONBLOCK, st);
    if (!S_ISREG(st.st_mode)) {
        throwCannotOpen(path, notRegularReason(kindOfMode(st.st_mode)));
    }
    return readOpenFile(fd.get(), st, path, maxBytes);
}

std::vector<std::uint8_t> PosixFileSystem::readStream(const std::string& path, std::size_t maxBytes)
{
    struct stat st = {};
    const FileDescriptor fd = openForReading(path, 0, st);
    return readOpenFile(fd.get(), st, path, maxBytes);
}

namespace {

class PosixReadableFile final : public ReadableFile {
public:
    PosixReadableFile(FileDescriptor fd, std::uint64_t size, std::string name)
        : fd_(std::move(fd)), size_(size), name_(std::move(name))
    {
    }

    std::uint64_t size() const override { return size_; }

    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> into) override
    {
        std::size_t got = 0;
        while (got < into.size()) {
            if (offset + got > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
                break;  // past any end a file can have
            }
            const ssize_t n = ::pread(fd_.get(), into.data() + got, into.size() - got,
                                      static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                throw UserError(ErrorKind::FileIo, streamReadMessage(name_, reason(errno)));
            }
            if (n == 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

private:
    FileDescriptor fd_;
    std::uint64_t size_;
    std::string name_;
};

}  // namespace

std::unique_ptr<ReadableFile> PosixFileSystem::openToRead(const std::string& path)
{
    struct stat st = {};
    FileDescriptor fd = openForReading(path, O_NONBLOCK, st);
    if (!S_ISREG(st.st_mode)) {
        throwCannotOpen(path, notRegularReason(kindOfMode(st.st_mode)));
    }
    return std::make_unique<PosixReadableFile>(std::move(fd),
                                               static_cast<std::uint64_t>(st.st_size), path);
}

std::unique_ptr<WritableFile> PosixFileSystem::createNew(const std::string& path,
                                                         const std::string& standsFor,
                                                         std::error_code& error)
{
    // A file that takes another's place is closed to others until it has that
    // file's permissions; a new one gets what the umask (or a default ACL of
    // the folder) gives every new file, from the system itself.
    struct stat st = {};
    const bool replaces = ::stat(standsFor.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             replaces ? 0600 : 0666));
    if (!fd.isOpen()) {
        error = lastError();
        return nullptr;
    }
    takeOverAttributes(fd.get(), standsFor);
    error.clear();
    return std::make_unique<PosixWritableFile>(std::move(fd), standsFor);
}

std::unique_ptr<WritableFile> PosixFileSystem::create(const std::string& path)
{
    FileDescriptor fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.isOpen()) {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(path, reason(errno)));
    }
    return std::make_unique<PosixWritableFile>(std::move(fd), path);
}

std::unique_ptr<WritableFile> PosixFileSystem::openForOverwrite(const std::string& path,
                                                                std::error_code& error)
{
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen()) {
        error = lastError();
        return nullptr;
    }
    struct stat st = {};
    if (::fstat(fd.get(), &st) != 0) {
        error = lastError();
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = std::make_error_code(std::errc::invalid_argument);
        return nullptr;
    }
    error.clear();
    return std::make_unique<PosixWritableFile>(std::move(fd), path);
}

std::unique_ptr<WritableFile> PosixFileSystem::openStream(const std::string& path,
                                                          StreamTarget target)
{
    // A FIFO's open waits for its reader, as any program writing to it does.
    // Appending keeps what a file behind /dev/stdout holds (`>>`), and is the
    // same as writing where that file is empty (`>`).
    const int append = target == StreamTarget::AnyFile ? O_APPEND : 0;
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | append));
    if (!fd.isOpen()) {
        throwCannotOpen(path, reason(errno));
    }
    struct stat st = {};
    if (::fstat(fd.get(), &st) != 0) {
        return nullptr;
    }
    if (target == StreamTarget::Stream && !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
        return nullptr;
    }
    return std::make_unique<PosixWritableFile>(std::move(fd), path);
}

bool PosixFileSystem::remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::error_code PosixFileSystem::link(const std::string& from, const std::string& to)
{
    // linkat without AT_SYMLINK_FOLLOW links the name itself, never a link's target.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) {
        return lastError();
    }
    return {};
}

std::error_code PosixFileSystem::replace(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return lastError();
    }
    return {};
}

std::error_code PosixFileSystem::exchange(const std::string& a, const std::string& b)
{
#ifdef RENAME_EXCHANGE
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) {
        return lastError();
    }
    return {};
#else
    return std::make_error_code(std::errc::function_not_supported);
#endif
}

std::error_code PosixFileSystem::syncFolderOf(const std::string& path)
{
    FileDescriptor fd(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen()) {
        return lastError();
    }
    // Some file systems cannot sync a folder at all; that is no failure of the save.
    if (::fsync(fd.get()) != 0 && errno != EINVAL) {
        return lastError();
    }
    return {};
}

namespace {

// The permissions of a lock file for `file`: read and write for each class
// of users that may write the file, and always for its owner (who makes it).
mode_t lockModeFor(const struct stat& file)
{
    mode_t mode = 0600;
    if ((file.st_mode & S_IWGRP) != 0) {
        mode |= 0060;
    }
    if ((file.st_mode & S_IWOTH) != 0) {
        mode |= 0006;
    }
    return mode;
}

// True when the lock file `lock` was made by someone who may write what it
// guards: `file` where it exists, or else the folder a new file goes into.
bool lockIsHonoured(const struct stat& lock, const struct stat& guarded)
{
    if (!S_ISREG(lock.st_mode)) {
        return false;
    }
    if (lock.st_uid == ::geteuid() || lock.st_uid == 0 || lock.st_uid == guarded.st_uid ||
        (guarded.st_mode & S_IWOTH) != 0) {
        return true;
    }
    // A group that may write: the file's group on the lock shows a member made it.
    return (guarded.st_mode & S_IWGRP) != 0 &&
           (lock.st_gid == guarded.st_gid || inGroup(lock.st_uid, guarded.st_gid));
}

enum class LockOpen { Opened, Retry, Refused };

// Opens the lock file `name` of `path`, making it where it is missing; a
// lock file that is not honoured is removed where that is allowed.
LockOpen openLockFile(const std::string& name, const std::string& path, FileDescriptor& fd,
                      std::error_code& error)
{
    struct stat guarded = {};
    const bool fileExists = ::stat(path.c_str(), &guarded) == 0 && S_ISREG(guarded.st_mode);
    if (!fileExists && ::stat(folderOf(path).c_str(), &guarded) != 0) {
        error = lastError();
        return LockOpen::Refused;
    }
    // Only those who may write it (O_RDWR) can open, and so lock, it.
    fd = FileDescriptor(::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isOpen() && errno == ENOENT) {
        fd = FileDescriptor(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                   fileExists ? 0600 : 0666));
        if (!fd.isOpen()) {
            error = lastError();
            return errno == EEXIST ? LockOpen::Retry : LockOpen::Refused;
        }
        if (fileExists) {
            ::fchmod(fd.get(), lockModeFor(guarded));
            [[maybe_unused]] const int group =
                ::fchown(fd.get(), static_cast<uid_t>(-1), guarded.st_gid);
        }
        return LockOpen::Opened;
    }
    if (!fd.isOpen() && errno == EACCES) {
        // Closed to this user: not theirs to wait for, and (it may be another
        // writer's, not yet opened up) not theirs to remove either.
        error = lastError();
        return LockOpen::Refused;
    }
    struct stat lock = {};
    if (fd.isOpen() && ::fstat(fd.get(), &lock) == 0 && lockIsHonoured(lock, guarded)) {
        return LockOpen::Opened;
    }
    // A link, something other than a file, or one made by someone who may
    // not write the file: it does not count, and goes where it may.
    error = fd.isOpen() ? std::make_error_code(std::errc::operation_not_permitted) : lastError();
    fd = FileDescriptor(-1);
    return ::unlink(name.c_str()) == 0 ? LockOpen::Retry : LockOpen::Refused;
}

// True while `fd` still is the file under `name` (the holder before removes it).
bool stillNamed(int fd, const std::string& name)
{
    struct stat open = {};
    struct stat named = {};
    return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

std::unique_ptr<SaveLock> PosixFileSystem::lockSavesOf(const std::string& path,
                                                       std::chrono::milliseconds wait,
                                                       std::error_code& error)
{
    const std::string name = lockNameFor(path);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        FileDescriptor fd(-1);
        const LockOpen opened = openLockFile(name, path, fd, error);
        if (opened == LockOpen::Refused) {
            return nullptr;
        }
        if (opened == LockOpen::Retry) {
            continue;
        }
        bool held = false;
        while (!held) {
            if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
                held = true;
            } else if (errno == EINTR) {
                continue;
            } else if (errno != EWOULDBLOCK) {
                error = lastError();
                return nullptr;
            } else if (std::chrono::steady_clock::now() >= deadline) {
                error = std::make_error_code(std::errc::operation_would_block);
                return nullptr;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        if (stillNamed(fd.get(), name)) {
            error.clear();
            return std::make_unique<PosixSaveLock>(std::move(fd), name);
        }
    }
    error = std::make_error_code(std::errc::operation_would_block);
    return nullptr;
}

}  // namespace quillfax

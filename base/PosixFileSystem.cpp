#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <utility>

#ifndef RENAME_NOREPLACE
#include <linux/fs.h>
#endif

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
    FileDescriptor& operator=(FileDescriptor&&) = delete;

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

class PosixWritableFile final : public WritableFile {
public:
    explicit PosixWritableFile(FileDescriptor fd) : fd_(std::move(fd)) {}

    void write(std::span<const std::uint8_t> bytes) override
    {
        if (!fd_.isOpen()) {
            throw UserError(ErrorKind::FileIo, kStreamWriteError);
        }
        const std::uint8_t* data = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_.get(), data, left);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                throw UserError(ErrorKind::FileIo, kStreamWriteError);
            }
            data += n;
            left -= static_cast<std::size_t>(n);
        }
    }

    void commit() override
    {
        if (!fd_.isOpen()) {
            throw UserError(ErrorKind::FileIo, kStreamWriteError);
        }
        // EINVAL: a device or pipe that has nothing to sync.
        const bool synced = ::fsync(fd_.get()) == 0 || errno == EINVAL;
        const bool closed = fd_.close();
        if (!synced || !closed) {
            throw UserError(ErrorKind::FileIo, kStreamWriteError);
        }
    }

private:
    FileDescriptor fd_;
};

// The process umask, read without changing it (umask() would, for a moment,
// for every thread).
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "Umask:") {
            unsigned mask = 0;
            if (status >> std::oct >> mask) {
                return static_cast<mode_t>(mask & 0777u);
            }
            break;
        }
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 022;
}

// The permissions a file replacing `besidePath` should have: those of the
// file it replaces, or those a newly created file would get.
mode_t permissionsFor(const std::string& besidePath)
{
    struct stat st {};
    if (::stat(besidePath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        return st.st_mode & 0777;
    }
    return 0666 & ~currentUmask();
}

int renameNoReplaceCall(const char* from, const char* to)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#elif defined(SYS_renameat2)
    return static_cast<int>(
        ::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
#else
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace

bool PosixFileSystem::isFile(const std::string& path) const
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::uint8_t> PosixFileSystem::read(const std::string& path, std::size_t maxBytes)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen()) {
        throw UserError(ErrorKind::FileIo, cannotOpenMessage(path, reason(errno)));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        throw UserError(ErrorKind::FileIo, cannotOpenMessage(path, reason(errno)));
    }
    if (S_ISDIR(st.st_mode)) {
        throw UserError(ErrorKind::FileIo, cannotOpenMessage(path, reason(EISDIR)));
    }

    // Sized to the file plus one byte, so reaching its end needs no growth.
    std::size_t expected = 4096;
    if (S_ISREG(st.st_mode) && st.st_size >= 0) {
        expected = static_cast<std::size_t>(st.st_size) + 1;
    }
    std::vector<std::uint8_t> bytes(std::min(expected, maxBytes));
    std::size_t got = 0;
    while (got < maxBytes) {
        if (got == bytes.size()) {
            bytes.resize(std::min(maxBytes, std::max<std::size_t>(2 * bytes.size(), 4096)));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw UserError(ErrorKind::FileIo, kStreamReadError);
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

std::unique_ptr<WritableFile> PosixFileSystem::createTemporary(const std::string& besidePath,
                                                               std::string& tempPath)
{
    const std::size_t slash = besidePath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : besidePath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? besidePath : besidePath.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";

    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.isOpen()) {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(besidePath, reason(errno)));
    }
    // mkostemp makes the file private (0600); a failure here only leaves it so.
    ::fchmod(fd.get(), permissionsFor(besidePath));
    try {
        auto file = std::make_unique<PosixWritableFile>(std::move(fd));
        tempPath = pattern;
        return file;
    } catch (...) {
        ::unlink(pattern.c_str());
        throw;
    }
}

std::unique_ptr<WritableFile> PosixFileSystem::create(const std::string& path)
{
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.isOpen()) {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(path, reason(errno)));
    }
    return std::make_unique<PosixWritableFile>(std::move(fd));
}

std::unique_ptr<WritableFile> PosixFileSystem::openForOverwrite(const std::string& path)
{
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd.isOpen()) {
        throw UserError(ErrorKind::FileIo, cannotOpenMessage(path, reason(errno)));
    }
    return std::make_unique<PosixWritableFile>(std::move(fd));
}

bool PosixFileSystem::renameNoReplace(const std::string& from, const std::string& to)
{
    if (renameNoReplaceCall(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    // The file system (or an old kernel) has no no-replace rename.
    if (errno == EINVAL || errno == ENOSYS) {
        return renameNoReplaceByLink(from, to);
    }
    return false;
}

bool PosixFileSystem::remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

void PosixFileSystem::replace(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0) {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(to, reason(errno)));
    }
}

bool renameNoReplaceByLink(const std::string& from, const std::string& to)
{
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    if (::unlink(from.c_str()) != 0) {
        // Both names are the same file, so dropping the new one loses nothing.
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

}  // namespace quillfax

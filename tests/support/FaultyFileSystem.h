#pragma once
// A FileSystem for tests that passes every call on to the real PosixFileSystem,
// records each call it receives, and makes the calls it was told to fail fail.
//
//   FaultyFileSystem fs;
//   fs.failAt(FsStep::Link, 1, EPERM);          // the first link fails
//   writeContainer(name, data, fs, notice);
//   EXPECT_EQ(fs.count(FsStep::Remove), 1);
//
// Calls are counted per step from 1, from construction or the last
// clearCalls(); failAt(step, n, error) fails the n-th call of that step, and
// may be given several times. A failing call fails the way the real one would,
// with `error` (EIO unless given) as the system's reason:
//   - read, readStream, create, openStream: nothing is done on disk; a FileIo
//     UserError with the real message (read and readStream with ENOMEM:
//     std::bad_alloc, as an allocation for the bytes that fails);
//   - createNew, openForOverwrite, link, replace, exchange, syncFolderOf,
//     lockSavesOf: nothing is done; the error code (EINVAL for exchange: a
//     file system that cannot swap names; EWOULDBLOCK for lockSavesOf:
//     another program holds the lock);
//   - reserve: reserves nothing and returns the error code;
//   - cutTo: throws the write error without cutting;
//   - write: stores the first half of the bytes, as a disk that fills up does,
//     then throws the real write error;
//   - commit: throws the write error without syncing; the file is closed when
//     the WritableFile is destroyed;
//   - remove: does nothing and returns false;
//   - openToRead: opens nothing; the FileIo UserError of a file that cannot be
//     opened (ENOMEM: std::bad_alloc);
//   - readAt (a read of a file from openToRead): reads nothing; the FileIo
//     UserError of a read that fails midway.
// bytesRead() counts the bytes that every read, readStream and readAt so far
// returned.
// isFile, isLink, resolveLinks and followLinks (both ResolveLinks), mayWrite,
// fileSize and kindOf are recorded but never fail.
//
// beforeCall(n, action) runs `action` just before the n-th call (all steps
// counted) goes on, as a power cut between two steps would come.
//
// stopAfter(n) stops the program dead after its n-th call (all steps counted),
// as a kill would: every later call does nothing and throws Stopped, so no
// clean-up runs either. A write that is cut off this way stores half its bytes.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/FileSystem.h"

namespace quillfax::test {

enum class FsStep {
    IsFile,
    IsLink,
    ResolveLinks,
    FileSize,
    KindOf,
    Read,
    ReadStream,
    CreateNew,
    Write,
    Commit,
    Reserve,
    CutTo,
    Create,
    OpenForOverwrite,
    OpenStream,
    Remove,
    Link,
    Replace,
    Exchange,
    SyncFolder,
    Lock,
    MayWrite,
    OpenToRead,
    ReadAt,
};

const char* stepName(FsStep step);
std::ostream& operator<<(std::ostream& out, FsStep step);

struct FsCall {
    FsStep step;
    std::string path;    // the file the call is about (link, replace, exchange: the first name)
    std::string target;  // link, replace, exchange: the second name; otherwise empty
    bool failed = false;
};

// Thrown by every call after the stop; no error the code under test knows.
struct Stopped {};

inline constexpr const char* kInjectedReason = "Input/output error";

class FaultyFileSystem final : public FileSystem {
public:
    void failAt(FsStep step, int nth = 1, int error = EIO);
    void stopAfter(int calls) { stopAfter_ = calls; }
    void beforeCall(int nth, std::function<void()> action)
    {
        beforeCall_ = nth;
        beforeAction_ = std::move(action);
    }

    const std::vector<FsCall>& calls() const { return calls_; }
    std::vector<FsStep> steps() const;
    int count(FsStep step) const;
    // Forgets the calls so far and restarts the counting; armed failures stay.
    void clearCalls() { calls_.clear(); }
    std::uint64_t bytesRead() const { return bytesRead_; }
    void countRead(std::size_t bytes) const { bytesRead_ += bytes; }

    bool isFile(const std::string& path) const override;
    bool isLink(const std::string& path) const override;
    std::string resolveLinks(const std::string& path) const override;
    FollowedLinks followLinks(const std::string& path) const override;
    bool mayWrite(const std::string& path) const override;
    std::optional<std::uint64_t> fileSize(const std::string& path) const override;
    FileKind kindOf(const std::string& path) const override;
    std::vector<std::uint8_t> read(const std::string& path, std::size_t maxBytes) override;
    std::vector<std::uint8_t> readStream(const std::string& path, std::size_t maxBytes) override;
    std::unique_ptr<ReadableFile> openToRead(const std::string& path) override;
    std::unique_ptr<WritableFile> createNew(const std::string& path, const std::string& standsFor,
                                            std::error_code& error) override;
    std::unique_ptr<WritableFile> create(const std::string& path) override;
    std::unique_ptr<WritableFile> openForOverwrite(const std::string& path,
                                                   std::error_code& error) override;
    std::unique_ptr<WritableFile> openStream(const std::string& path,
                                             StreamTarget target = StreamTarget::Stream) override;
    bool remove(const std::string& path) override;
    std::error_code link(const std::string& from, const std::string& to) override;
    std::error_code replace(const std::string& from, const std::string& to) override;
    std::error_code exchange(const std::string& a, const std::string& b) override;
    std::error_code syncFolderOf(const std::string& path) override;
    std::unique_ptr<SaveLock> lockSavesOf(const std::string& path, std::chrono::milliseconds wait,
                                          std::error_code& error) override;

    // Records a call; the injected error when it is to fail, else 0. Throws
    // Stopped after the stop.
    int record(FsStep step, const std::string& path, const std::string& target = {}) const;
    // True when the next call is the first one after the stop.
    bool stopsNext() const
    {
        return stopAfter_ >= 0 && static_cast<int>(calls_.size()) >= stopAfter_;
    }

private:
    std::unique_ptr<WritableFile> wrap(std::unique_ptr<WritableFile> file, const std::string& path,
                                       const std::string& shownAs);

    PosixFileSystem real_;
    std::map<FsStep, std::map<int, int>> failures_;
    int stopAfter_ = -1;
    int beforeCall_ = -1;
    std::function<void()> beforeAction_;
    mutable std::vector<FsCall> calls_;
    mutable std::uint64_t bytesRead_ = 0;
};

}  // namespace quillfax::test

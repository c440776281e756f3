#pragma once
// A FileSystem for tests that passes every call on to the real PosixFileSystem,
// records each call it receives, and makes the calls it was told to fail fail.
//
//   FaultyFileSystem fs;
//   fs.failAt(FsStep::RenameNoReplace, 2);       // the second rename fails
//   writeContainer(name, data, fs, notice);
//   EXPECT_EQ(fs.count(FsStep::Remove), 1);
//   EXPECT_EQ(fs.steps(), (std::vector<FsStep>{FsStep::CreateTemporary, ...}));
//
// Calls are counted per step from 1, from construction or the last
// clearCalls(); failAt(step, n) fails the n-th call of that step, and may be
// given several times. A failing call fails the way the real one would:
//   - read, createTemporary, create, openForOverwrite, replace: nothing is done
//     on disk; a FileIo UserError with the real message and kInjectedReason as the
//     system's reason (read: the "Cannot open file" message);
//   - write: stores the first half of the bytes, as a disk that fills up does,
//     then throws UserError("Stream write error");
//   - commit: throws UserError("Stream write error") without syncing; the file
//     is closed when the WritableFile is destroyed;
//   - renameNoReplace, remove: do nothing and return false.
// isFile is recorded but never fails. Writes and commits are counted over all
// files, and recorded with the path of the file they went to.

#include <cstddef>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/FileSystem.h"

namespace quillfax::test {

enum class FsStep {
    IsFile,
    Read,
    CreateTemporary,
    Write,
    Commit,
    Create,
    OpenForOverwrite,
    RenameNoReplace,
    Remove,
    Replace,
};

const char* stepName(FsStep step);
std::ostream& operator<<(std::ostream& out, FsStep step);

struct FsCall {
    FsStep step;
    std::string path;    // the file the call is about (rename, replace: the old name;
                         // createTemporary: the file it was asked to go beside)
    std::string target;  // rename, replace: the new name; createTemporary: the
                         // temporary file made; otherwise empty
    bool failed = false;
};

inline constexpr const char* kInjectedReason = "Input/output error";

class FaultyFileSystem final : public FileSystem {
public:
    void failAt(FsStep step, int nth = 1);

    const std::vector<FsCall>& calls() const { return calls_; }
    std::vector<FsStep> steps() const;
    int count(FsStep step) const;
    // Forgets the calls so far and restarts the counting; armed failures stay.
    void clearCalls() { calls_.clear(); }

    bool isFile(const std::string& path) const override;
    std::vector<std::uint8_t> read(const std::string& path, std::size_t maxBytes) override;
    std::unique_ptr<WritableFile> createTemporary(const std::string& besidePath,
                                                  std::string& tempPath) override;
    std::unique_ptr<WritableFile> create(const std::string& path) override;
    std::unique_ptr<WritableFile> openForOverwrite(const std::string& path) override;
    bool renameNoReplace(const std::string& from, const std::string& to) override;
    bool remove(const std::string& path) override;
    void replace(const std::string& from, const std::string& to) override;

    // Records a call and tells whether it is to fail (used by the files it hands out).
    bool record(FsStep step, const std::string& path, const std::string& target = {}) const;

private:
    std::unique_ptr<WritableFile> wrap(std::unique_ptr<WritableFile> file, const std::string& path);

    PosixFileSystem real_;
    std::map<FsStep, std::set<int>> failures_;
    mutable std::vector<FsCall> calls_;
};

}  // namespace quillfax::test

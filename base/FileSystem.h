#pragma once
// The file operations the core needs, behind one small interface, so that
// tests can make any single step fail. PosixFileSystem is the real one.
//
// Every failure that the user must hear about is a UserError of kind FileIo
// with the message to show; the boolean operations mirror the platform calls whose failure is
// not an error of its own (a rename that may fail, a delete nobody checks).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quillfax {

// "Cannot open file "NAME". REASON" and its relatives.
std::string cannotOpenMessage(const std::string& fileName, const std::string& reason);
std::string cannotCreateMessage(const std::string& fileName, const std::string& reason);

// A file open for writing. Destroying it without commit() closes it (and
// leaves what was written so far); commit() flushes, syncs and closes.
class WritableFile {
public:
    virtual ~WritableFile() = default;
    // Throws UserError(kStreamWriteError) when not every byte could be stored.
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
    // Flushes to the disk and closes. Throws UserError(kStreamWriteError).
    virtual void commit() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // True when `path` names an existing regular file (a folder does not count).
    virtual bool isFile(const std::string& path) const = 0;

    // Reads the file from its first byte, at most `maxBytes` bytes.
    // Throws UserError(cannotOpenMessage(path, reason)) when it cannot be opened,
    // UserError(kStreamReadError) when reading fails midway.
    virtual std::vector<std::uint8_t> read(const std::string& path, std::size_t maxBytes) = 0;

    // Creates a new, uniquely named, empty file in the folder of `besidePath`
    // and stores its name in `tempPath`. It gets the permissions of `besidePath`
    // when that file exists, so that renaming it over that file keeps them.
    // Throws UserError(cannotCreateMessage(besidePath, reason)).
    virtual std::unique_ptr<WritableFile> createTemporary(const std::string& besidePath,
                                                          std::string& tempPath) = 0;

    // Creates `path` empty, replacing any file of that name.
    // Throws UserError(cannotCreateMessage(path, reason)).
    virtual std::unique_ptr<WritableFile> create(const std::string& path) = 0;

    // Opens an existing file for writing from its first byte without shortening it.
    // Throws UserError(cannotOpenMessage(path, reason)).
    virtual std::unique_ptr<WritableFile> openForOverwrite(const std::string& path) = 0;

    // Renames `from` to `to`; fails (returns false) when `to` exists or `from`
    // cannot be moved. Never replaces an existing file.
    virtual bool renameNoReplace(const std::string& from, const std::string& to) = 0;

    // Deletes a file; false when it could not.
    virtual bool remove(const std::string& path) = 0;

    // Renames `from` over `to` in one step, replacing `to` if it exists.
    // Throws UserError(cannotCreateMessage(to, reason)).
    virtual void replace(const std::string& from, const std::string& to) = 0;
};

// The real file system of this machine. renameNoReplace uses the kernel's
// atomic no-replace rename and, where the file system lacks it, the link fallback below.
class PosixFileSystem final : public FileSystem {
public:
    bool isFile(const std::string& path) const override;
    std::vector<std::uint8_t> read(const std::string& path, std::size_t maxBytes) override;
    std::unique_ptr<WritableFile> createTemporary(const std::string& besidePath,
                                                  std::string& tempPath) override;
    std::unique_ptr<WritableFile> create(const std::string& path) override;
    std::unique_ptr<WritableFile> openForOverwrite(const std::string& path) override;
    bool renameNoReplace(const std::string& from, const std::string& to) override;
    bool remove(const std::string& path) override;
    void replace(const std::string& from, const std::string& to) override;
};

// Writes `bytes` to a new temporary file beside `besidePath`, synced, and
// returns its name; on any failure the temporary file is removed again.
std::string writeTemporaryBeside(const std::string& besidePath, std::span<const std::uint8_t> bytes,
                                 FileSystem& fs);

// Replaces `path` with `bytes` through a temporary file, so that the file
// under that name is only ever a complete one.
void writeFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                        FileSystem& fs);

// Renames by a hard link under the new name, then removing the old name.
// Like renameNoReplace it never replaces `to`; false when either step fails
// (after an unlink failure the new name is removed again).
bool renameNoReplaceByLink(const std::string& from, const std::string& to);

}  // namespace quillfax

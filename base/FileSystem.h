#pragma once
// The file operations the core needs, behind one small interface, so that
// tests can make any single step fail. PosixFileSystem is the real one.
//
// Every failure that the user must hear about is a UserError of kind FileIo with the message
// to show. The steps of a save whose failure the save handles itself (a link,
// a rename, a new file that the folder may refuse) report a std::error_code.
// Writing operations never follow a symbolic link at the name they write
// (openStream, for a stream the user named, excepted).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace quillfax {

// "Cannot open file "NAME". REASON" and its relatives.
std::string cannotOpenMessage(const std::string& fileName, const std::string& reason);
std::string cannotCreateMessage(const std::string& fileName, const std::string& reason);
// "Stream write error: "NAME": REASON." and the same for reading, where the
// system gave a reason (a full disk, a failing device).
std::string streamWriteMessage(const std::string& fileName, const std::string& reason);
std::string streamReadMessage(const std::string& fileName, const std::string& reason);

// What a name stands for, links followed.
enum class FileKind {
    Missing,  // nothing, or a link that leads nowhere
    Regular,
    Directory,
    Fifo,
    CharDevice,
    BlockDevice,
    Socket,
    LinkLoop,  // links that never reach a file
};

// "a FIFO", "a character device", ... as a message names the kind.
std::string fileKindName(FileKind kind);

// "It is a FIFO, not a regular file."
std::string notRegularReason(FileKind kind);

// A file open for writing. Destroying it without commit() closes it (and
// leaves what was written so far); commit() flushes, syncs and closes.
// Failures are UserError(streamWriteMessage(NAME, reason)), NAME being the
// name the file was opened under or the one it stands in for.
class WritableFile {
public:
    virtual ~WritableFile() = default;
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
    virtual void commit() = 0;
    // Makes sure that the first `size` bytes of the file can be written
    // without the disk running full; the file's content and length stay.
    virtual std::error_code reserve(std::uint64_t size) = 0;
    // Shortens the file to `size` bytes (after a write over a longer file).
    virtual void cutTo(std::uint64_t size) = 0;
};

// A regular file open for reading at any position, so that a reader takes
// only the parts it needs. Failures are UserError(streamReadMessage(NAME,
// reason)), NAME being the name it was opened under.
class ReadableFile {
public:
    virtual ~ReadableFile() = default;
    // Its size when it was opened.
    virtual std::uint64_t size() const = 0;
    // Reads into `into` from `offset`: all of it, fewer bytes only where the
    // file ends first. The count read.
    virtual std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
};

// Held while a program saves a file (from before it reads the file, for a
// command that reads and writes it back); released when destroyed.
class SaveLock {
public:
    virtual ~SaveLock() = default;
};

// The links at a name, followed as the kernel follows them where symbolic
// links are protected: a link in a world-writable sticky folder (such as
// /tmp) is followed only when it belongs to the user who follows it or to the
// owner of that folder.
struct FollowedLinks {
    std::string target;              // where the chain ends (the name itself when no link)
    std::vector<std::string> names;  // every name of the chain, the first and `target` included
    std::string refusal;             // why a link of the chain is not followed; empty when none
};

enum class StreamTarget { Stream, AnyFile };

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // True when `path` names an existing regular file (a folder does not
    // count); a symbolic link counts as what it points to.
    virtual bool isFile(const std::string& path) const = 0;

    // True when `path` itself is a symbolic link, whatever it points to.
    virtual bool isLink(const std::string& path) const = 0;

    // The name the chain of symbolic links at `path` ends in (a relative link
    // taken from the folder of the link); `path` itself when it is no link.
    virtual std::string resolveLinks(const std::string& path) const = 0;

    // resolveLinks with the rule of FollowedLinks: where a link of the chain
    // may not be followed, `refusal` names it and its owner and `target` is
    // that link.
    virtual FollowedLinks followLinks(const std::string& path) const = 0;

    // True when the user may write the existing file `path` (its mode and ACL,
    // as access(W_OK) says: root may write anything).
    virtual bool mayWrite(const std::string& path) const = 0;

    // The size of the file `path`, when it is a regular file.
    virtual std::optional<std::uint64_t> fileSize(const std::string& path) const = 0;

    // What `path` is, links followed.
    virtual FileKind kindOf(const std::string& path) const = 0;

    // Reads the regular file `path` from its first byte, at most `maxBytes`
    // bytes. The open never waits: anything but a regular file is refused.
    // Throws UserError(cannotOpenMessage(path, reason)) when it cannot be opened,
    // UserError(streamReadMessage(path, reason)) when reading fails midway.
    virtual std::vector<std::uint8_t> read(const std::string& path, std::size_t maxBytes) = 0;

    // As read, but `path` may also be a stream (a FIFO, a device, standard
    // input), read until its end or `maxBytes`, waiting for its data.
    virtual std::vector<std::uint8_t> readStream(const std::string& path, std::size_t maxBytes) = 0;

    // Opens the regular file `path` to read it at any position. The open never
    // waits: anything but a regular file is refused, as read refuses it.
    // Throws UserError(cannotOpenMessage(path, reason)).
    virtual std::unique_ptr<ReadableFile> openToRead(const std::string& path) = 0;

    // Creates `path`, which must not exist yet (not even as a link), for a file
    // that will take the place of `standsFor`: it gets the permissions and the
    // owner of `standsFor` where that file exists, and write errors name it.
    // Returns null and sets `error` when the file cannot be made.
    virtual std::unique_ptr<WritableFile>
    createNew(const std::string& path, const std::string& standsFor, std::error_code& error) = 0;

    // Creates `path` empty, replacing any file of that name.
    // Throws UserError(cannotCreateMessage(path, reason)).
    virtual std::unique_ptr<WritableFile> create(const std::string& path) = 0;

    // Opens an existing regular file for writing from its first byte without
    // shortening it. Returns null and sets `error` when it cannot.
    virtual std::unique_ptr<WritableFile> openForOverwrite(const std::string& path,
                                                           std::error_code& error) = 0;

    // Opens the existing FIFO or character device `path` (links followed: the
    // user named it) to write to it as a stream; null when what it opened is
    // no stream after all, with nothing written. With StreamTarget::AnyFile
    // (a name of the program's own descriptors, as /dev/stdout) whatever it
    // leads to is taken and appended to, as the shell opened it. Throws
    // UserError(cannotOpenMessage(path, reason)).
    virtual std::unique_ptr<WritableFile>
    openStream(const std::string& path, StreamTarget target = StreamTarget::Stream) = 0;

    // Deletes a file (a link itself, not what it points to); false when it could not.
    virtual bool remove(const std::string& path) = 0;

    // Gives the file `from` the second name `to`, which must not exist yet.
    virtual std::error_code link(const std::string& from, const std::string& to) = 0;

    // Renames `from` over `to` in one step, replacing `to` if it exists.
    virtual std::error_code replace(const std::string& from, const std::string& to) = 0;

    // Swaps the files under the two existing names in one step. A file system
    // that cannot do it gives EINVAL (or ENOSYS, EOPNOTSUPP) and changes nothing.
    virtual std::error_code exchange(const std::string& a, const std::string& b) = 0;

    // Makes the names in the folder of `path` durable (after renames and links).
    virtual std::error_code syncFolderOf(const std::string& path) = 0;

    // Takes the exclusive lock that every save of the file `path` holds,
    // waiting up to `wait` for another program to release it: a lock on a file
    // beside it (lockNameFor) that only those who may write `path` can open,
    // and that is not honoured where someone who may not write `path` made it.
    // Null with `error` set when it is not had: operation_would_block when
    // another program held it all that time, the system's reason when it
    // cannot be taken at all (a file system without locks, a lock file made
    // by someone else that cannot be removed).
    virtual std::unique_ptr<SaveLock> lockSavesOf(const std::string& path,
                                                  std::chrono::milliseconds wait,
                                                  std::error_code& error) = 0;
};

// The real file system of this machine.
class PosixFileSystem final : public FileSystem {
public:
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
};

// The temporary name a save of `path` uses first, beside it: short, so that
// any name the folder takes can be saved, and always the same, so that the
// next save finds (and removes) what an interrupted one left. `use` tells the
// names of one save apart: "tmp" for the new bytes, "old" for the backup on
// its way to NAME.bak.
std::string temporaryNameFor(const std::string& path, const std::string& use = "tmp");

// A name of the same kind with a random part, for when the first one is taken
// by something the save may not remove (a file another user put there).
std::string randomTemporaryNameFor(const std::string& path, const std::string& use = "tmp");

// The lock file of lockSavesOf, beside `path`.
std::string lockNameFor(const std::string& path);

// temporaryNameFor(target), after removing what an interrupted save left there.
std::string freeTemporaryNameFor(const std::string& target, FileSystem& fs);

// Writes `bytes` to the free name `tempPath`, synced, as a file standing for
// `standsFor`; where that name is taken after all, to a randomTemporaryNameFor
// it, which `tempPath` then holds. False with `createError` set when the
// folder takes no new file; write errors throw (naming `standsFor`) after the
// file was removed again.
bool writeTemporary(std::string& tempPath, const std::string& standsFor,
                    std::span<const std::uint8_t> bytes, FileSystem& fs,
                    std::error_code& createError);

// Renames the temporary file over `target` and syncs the folder; on failure
// the temporary file is removed and a UserError names `standsFor`. The file
// has its name once the rename is done: a folder that cannot be synced then
// (one the user may write but not read) is `notice(folderNotSyncedMessage)`;
// without a notice to tell it, it is the UserError of a failed write.
void moveTemporaryOver(const std::string& tempPath, const std::string& target,
                       const std::string& standsFor, FileSystem& fs,
                       const std::function<void(const std::string&)>& notice);

// "NAME is saved, but its folder could not be synced (REASON): a power cut
// soon after may still undo the save."
std::string folderNotSyncedMessage(const std::string& fileName, const std::string& reason);

}  // namespace quillfax

/*
 * Puts a numbered checkpoint, record(), in front of the real file system, so that a test can see
 * the order of the calls and break a chosen one. Each file-system method first calls record(),
 * then either reports the error number it gets back in the form its callers expect, or forwards to
 * real_. Files that are opened come back inside wrappers holding a reference to the same
 * FaultyFileSystem, so writes, commits and reads on them join the same list and the same counts.
 * That one list decides the failures, the stop and the action before a call.
 */
#include "tests/support/FaultyFileSystem.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/UserError.h"

namespace quillfax::test {

namespace {

// The generic category takes errno values, so codeOf(EPERM) compares equal to
// std::errc::operation_not_permitted.
std::error_code codeOf(int error) { return {error, std::generic_category()}; }

// Turns an injected error into the exception for a failed read or open. It never returns, so the
// callers need no return value after it.
[[noreturn]] void failRead(const std::string& path, int error)
{
    if (error == ENOMEM) {
        throw std::bad_alloc();
    }
    throw UserError(ErrorKind::FileIo, cannotOpenMessage(path, std::strerror(error)));
}

// Runs the checkpoint before each operation on the real file. It holds two names: path_ goes into
// the call list, shownAs_ into the error messages, and they differ for a file that stands for
// another one. The reference fs_ means that the file system must outlive the file.
class FaultyWritableFile final : public WritableFile {
public:
    FaultyWritableFile(std::unique_ptr<WritableFile> inner, const FaultyFileSystem& fs,
                       std::string path, std::string shownAs)
        : inner_(std::move(inner)), fs_(fs), path_(std::move(path)), shownAs_(std::move(shownAs))
    {
    }

    void write(std::span<const std::uint8_t> bytes) override
    {
        // This has to be asked before record(), which throws Stopped and would leave no chance to
        // store the half. Of 5 bytes the first 2 are stored, of a single byte none.
        if (fs_.stopsNext()) {
            inner_->write(bytes.first(bytes.size() / 2));  // cut off midway
        }
        if (const int error = fs_.record(FsStep::Write, path_)) {
            inner_->write(bytes.first(bytes.size() / 2));
            throw UserError(ErrorKind::FileIo, streamWriteMessage(shownAs_, std::strerror(error)));
        }
        inner_->write(bytes);
    }

    void commit() override
    {
        if (const int error = fs_.record(FsStep::Commit, path_)) {
            throw UserError(ErrorKind::FileIo, streamWriteMessage(shownAs_, std::strerror(error)));
        }
        inner_->commit();
    }

    std::error_code reserve(std::uint64_t size) override
    {
        if (const int error = fs_.record(FsStep::Reserve, path_)) {
            return codeOf(error);
        }
        return inner_->reserve(size);
    }

    void cutTo(std::uint64_t size) override
    {
        if (const int error = fs_.record(FsStep::CutTo, path_)) {
            throw UserError(ErrorKind::FileIo, streamWriteMessage(shownAs_, std::strerror(error)));
        }
        inner_->cutTo(size);
    }

private:
    std::unique_ptr<WritableFile> inner_;
    const FaultyFileSystem& fs_;
    std::string path_;
    std::string shownAs_;
};

// Reading counterpart of the wrapper above, with the same need for the file system to outlive it.
class FaultyReadableFile final : public ReadableFile {
public:
    FaultyReadableFile(std::unique_ptr<ReadableFile> inner, const FaultyFileSystem& fs,
                       std::string path)
        : inner_(std::move(inner)), fs_(fs), path_(std::move(path))
    {
    }

    // Not recorded: asking for the size moves no count and still works after the stop.
    std::uint64_t size() const override { return inner_->size(); }

    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> into) override
    {
        if (const int error = fs_.record(FsStep::ReadAt, path_)) {
            throw UserError(ErrorKind::FileIo, streamReadMessage(path_, std::strerror(error)));
        }
        const std::size_t got = inner_->readAt(offset, into);
        // Counts what was really read, which may be less than `into` has room for.
        fs_.countRead(got);
        return got;
    }

private:
    std::unique_ptr<ReadableFile> inner_;
    const FaultyFileSystem& fs_;
    std::string path_;
};

}  // namespace

const char* stepName(FsStep step)
{
    // There is no default label, so that a compiler can warn when a new step has no name here; the
    // "?" is for values outside the enum.
    switch (step) {
    case FsStep::IsFile: return "isFile";
    case FsStep::IsLink: return "isLink";
    case FsStep::ResolveLinks: return "resolveLinks";
    case FsStep::FileSize: return "fileSize";
    case FsStep::KindOf: return "kindOf";
    case FsStep::Read: return "read";
    case FsStep::ReadStream: return "readStream";
    case FsStep::CreateNew: return "createNew";
    case FsStep::Write: return "write";
    case FsStep::Commit: return "commit";
    case FsStep::Reserve: return "reserve";
    case FsStep::CutTo: return "cutTo";
    case FsStep::Create: return "create";
    case FsStep::OpenForOverwrite: return "openForOverwrite";
    case FsStep::OpenStream: return "openStream";
    case FsStep::Remove: return "remove";
    case FsStep::Link: return "link";
    case FsStep::Replace: return "replace";
    case FsStep::Exchange: return "exchange";
    case FsStep::SyncFolder: return "syncFolder";
    case FsStep::Lock: return "lock";
    case FsStep::MayWrite: return "mayWrite";
    case FsStep::OpenToRead: return "openToRead";
    case FsStep::ReadAt: return "readAt";
    }
    return "?";
}

std::ostream& operator<<(std::ostream& out, FsStep step) { return out << stepName(step); }

// Arming the same step and number again replaces the earlier error. Numbers below 1 never match,
// and an error of 0 lets the call through.
void FaultyFileSystem::failAt(FsStep step, int nth, int error) { failures_[step][nth] = error; }

std::vector<FsStep> FaultyFileSystem::steps() const
{
    std::vector<FsStep> result;
    for (const FsCall& call : calls_) {
        result.push_back(call.step);
    }
    return result;
}

// Includes the calls that failed, but not one refused by the stop, since that never enters the
// list.
int FaultyFileSystem::count(FsStep step) const
{
    return static_cast<int>(std::count_if(
        calls_.begin(), calls_.end(), [step](const FsCall& call) { return call.step == step; }));
}

int FaultyFileSystem::record(FsStep step, const std::string& path, const std::string& target) const
{
    // The refused call is not added, so the list stops growing and every later call ends here too.
    if (stopsNext()) {
        throw Stopped{};
    }
    // The list does not hold the current call yet, hence the + 1: with beforeCall_ 3 the action
    // runs when two calls are listed. The action must not make a recorded call on this same
    // object, as the condition would still hold and start it again.
    if (beforeAction_ && static_cast<int>(calls_.size()) + 1 == beforeCall_) {
        beforeAction_();
    }
    // Worked out after the action, so a failure that the action arms can already hit this call.
    // After failAt(FsStep::Link, 2, EPERM) the first link gets nth 1 and finds nothing; the second
    // gets 2 and returns EPERM.
    const int nth = count(step) + 1;
    int error = 0;
    if (const auto armed = failures_.find(step); armed != failures_.end()) {
        if (const auto at = armed->second.find(nth); at != armed->second.end()) {
            error = at->second;
        }
    }
    // `failed` marks injected errors only; when the real call fails later, its entry still says
    // false.
    calls_.push_back({step, path, target, error != 0});
    return error;
}

std::unique_ptr<WritableFile> FaultyFileSystem::wrap(std::unique_ptr<WritableFile> file,
                                                     const std::string& path,
                                                     const std::string& shownAs)
{
    return std::make_unique<FaultyWritableFile>(std::move(file), *this, path, shownAs);
}

bool FaultyFileSystem::isFile(const std::string& path) const
{
    // The result is ignored here and in the other queries below, so an armed failure only marks
    // the entry as failed while the real answer is still given. The stop does apply, by exception.
    record(FsStep::IsFile, path);
    return real_.isFile(path);
}

bool FaultyFileSystem::isLink(const std::string& path) const
{
    record(FsStep::IsLink, path);
    return real_.isLink(path);
}

std::string FaultyFileSystem::resolveLinks(const std::string& path) const
{
    record(FsStep::ResolveLinks, path);
    return real_.resolveLinks(path);
}

FollowedLinks FaultyFileSystem::followLinks(const std::string& path) const
{
    // Shares its step with resolveLinks, so the two are numbered together: one call of each makes
    // a count of 2.
    record(FsStep::ResolveLinks, path);
    return real_.followLinks(path);
}

bool FaultyFileSystem::mayWrite(const std::string& path) const
{
    record(FsStep::MayWrite, path);
    return real_.mayWrite(path);
}

std::optional<std::uint64_t> FaultyFileSystem::fileSize(const std::string& path) const
{
    record(FsStep::FileSize, path);
    return real_.fileSize(path);
}

FileKind FaultyFileSystem::kindOf(const std::string& path) const
{
    record(FsStep::KindOf, path);
    return real_.kindOf(path);
}

std::vector<std::uint8_t> FaultyFileSystem::read(const std::string& path, std::size_t maxBytes)
{
    if (const int error = record(FsStep::Read, path)) {
        failRead(path, error);
    }
    std::vector<std::uint8_t> bytes = real_.read(path, maxBytes);
    // Reached only when the real read returns; one that throws adds no bytes.
    countRead(bytes.size());
    return bytes;
}

std::vector<std::uint8_t> FaultyFileSystem::readStream(const std::string& path,
                                                       std::size_t maxBytes)
{
    if (const int error = record(FsStep::ReadStream, path)) {
        failRead(path, error);
    }
    std::vector<std::uint8_t> bytes = real_.readStream(path, maxBytes);
    countRead(bytes.size());
    return bytes;
}

std::unique_ptr<ReadableFile> FaultyFileSystem::openToRead(const std::string& path)
{
    if (const int error = record(FsStep::OpenToRead, path)) {
        failRead(path, error);
    }
    return std::make_unique<FaultyReadableFile>(real_.openToRead(path), *this, path);
}

std::unique_ptr<WritableFile> FaultyFileSystem::createNew(const std::string& path,
                                                          const std::string& standsFor,
                                                          std::error_code& error)
{
    if (const int injected = record(FsStep::CreateNew, path)) {
        error = codeOf(injected);
        return nullptr;
    }
    auto file = real_.createNew(path, standsFor, error);
    // A null file is passed on unwrapped, with `error` as the real call left it, because the
    // wrapper uses its inner file without a check.
    return file ? wrap(std::move(file), path, standsFor) : nullptr;
}

std::unique_ptr<WritableFile> FaultyFileSystem::create(const std::string& path)
{
    if (const int error = record(FsStep::Create, path)) {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(path, std::strerror(error)));
    }
    return wrap(real_.create(path), path, path);
}

std::unique_ptr<WritableFile> FaultyFileSystem::openForOverwrite(const std::string& path,
                                                                 std::error_code& error)
{
    if (const int injected = record(FsStep::OpenForOverwrite, path)) {
        error = codeOf(injected);
        return nullptr;
    }
    auto file = real_.openForOverwrite(path, error);
    return file ? wrap(std::move(file), path, path) : nullptr;
}

std::unique_ptr<WritableFile> FaultyFileSystem::openStream(const std::string& path,
                                                           StreamTarget target)
{
    if (const int error = record(FsStep::OpenStream, path)) {
        throw UserError(ErrorKind::FileIo, cannotOpenMessage(path, std::strerror(error)));
    }
    auto file = real_.openStream(path, target);
    return file ? wrap(std::move(file), path, path) : nullptr;
}

bool FaultyFileSystem::remove(const std::string& path)
{
    // The result has no room for a reason, so every nonzero error has the same effect; its number
    // is lost.
    if (record(FsStep::Remove, path) != 0) {
        return false;
    }
    return real_.remove(path);
}

std::error_code FaultyFileSystem::link(const std::string& from, const std::string& to)
{
    if (const int error = record(FsStep::Link, from, to)) {
        return codeOf(error);
    }
    return real_.link(from, to);
}

std::error_code FaultyFileSystem::replace(const std::string& from, const std::string& to)
{
    if (const int error = record(FsStep::Replace, from, to)) {
        return codeOf(error);
    }
    return real_.replace(from, to);
}

std::error_code FaultyFileSystem::exchange(const std::string& a, const std::string& b)
{
    if (const int error = record(FsStep::Exchange, a, b)) {
        return codeOf(error);
    }
    return real_.exchange(a, b);
}

std::error_code FaultyFileSystem::syncFolderOf(const std::string& path)
{
    // The entry holds the name passed in, not that of its folder.
    if (const int error = record(FsStep::SyncFolder, path)) {
        return codeOf(error);
    }
    return real_.syncFolderOf(path);
}

std::unique_ptr<SaveLock> FaultyFileSystem::lockSavesOf(const std::string& path,
                                                        std::chrono::milliseconds wait,
                                                        std::error_code& error)
{
    // An injected failure returns at once, without spending `wait`.
    if (const int injected = record(FsStep::Lock, path)) {
        error = codeOf(injected);
        return nullptr;
    }
    // The lock is handed out unwrapped, so its release is neither recorded nor held up by the
    // stop.
    return real_.lockSavesOf(path, wait, error);
}

}  // namespace quillfax::test

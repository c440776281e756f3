#include "tests/support/FaultyFileSystem.h"

#include <algorithm>

#include "base/UserError.h"

namespace quillfax::test {

namespace {

class FaultyWritableFile final : public WritableFile {
public:
    FaultyWritableFile(std::unique_ptr<WritableFile> inner, const FaultyFileSystem& fs,
                       std::string path)
        : inner_(std::move(inner)), fs_(fs), path_(std::move(path))
    {
    }

    void write(std::span<const std::uint8_t> bytes) override
    {
        if (fs_.record(FsStep::Write, path_)) {
            inner_->write(bytes.first(bytes.size() / 2));
            throw UserError(ErrorKind::FileIo, kStreamWriteError);
        }
        inner_->write(bytes);
    }

    void commit() override
    {
        if (fs_.record(FsStep::Commit, path_)) {
            throw UserError(ErrorKind::FileIo, kStreamWriteError);
        }
        inner_->commit();
    }

private:
    std::unique_ptr<WritableFile> inner_;
    const FaultyFileSystem& fs_;
    std::string path_;
};

}  // namespace

const char* stepName(FsStep step)
{
    switch (step) {
    case FsStep::IsFile: return "isFile";
    case FsStep::Read: return "read";
    case FsStep::CreateTemporary: return "createTemporary";
    case FsStep::Write: return "write";
    case FsStep::Commit: return "commit";
    case FsStep::Create: return "create";
    case FsStep::OpenForOverwrite: return "openForOverwrite";
    case FsStep::RenameNoReplace: return "renameNoReplace";
    case FsStep::Remove: return "remove";
    case FsStep::Replace: return "replace";
    }
    return "?";
}

std::ostream& operator<<(std::ostream& out, FsStep step) { return out << stepName(step); }

void FaultyFileSystem::failAt(FsStep step, int nth) { failures_[step].insert(nth); }

std::vector<FsStep> FaultyFileSystem::steps() const
{
    std::vector<FsStep> result;
    for (const FsCall& call : calls_) {
        result.push_back(call.step);
    }
    return result;
}

int FaultyFileSystem::count(FsStep step) const
{
    return static_cast<int>(std::count_if(
        calls_.begin(), calls_.end(), [step](const FsCall& call) { return call.step == step; }));
}

bool FaultyFileSystem::record(FsStep step, const std::string& path, const std::string& target) const
{
    const int nth = count(step) + 1;
    const auto armed = failures_.find(step);
    const bool fail = armed != failures_.end() && armed->second.count(nth) > 0;
    calls_.push_back({step, path, target, fail});
    return fail;
}

std::unique_ptr<WritableFile> FaultyFileSystem::wrap(std::unique_ptr<WritableFile> file,
                                                     const std::string& path)
{
    return std::make_unique<FaultyWritableFile>(std::move(file), *this, path);
}

bool FaultyFileSystem::isFile(const std::string& path) const
{
    record(FsStep::IsFile, path);
    return real_.isFile(path);
}

std::vector<std::uint8_t> FaultyFileSystem::read(const std::string& path, std::size_t maxBytes)
{
    if (record(FsStep::Read, path)) {
        throw UserError(ErrorKind::FileIo, cannotOpenMessage(path, kInjectedReason));
    }
    return real_.read(path, maxBytes);
}

std::unique_ptr<WritableFile> FaultyFileSystem::createTemporary(const std::string& besidePath,
                                                                std::string& tempPath)
{
    if (record(FsStep::CreateTemporary, besidePath)) {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(besidePath, kInjectedReason));
    }
    auto file = real_.createTemporary(besidePath, tempPath);
    calls_.back().target = tempPath;
    return wrap(std::move(file), tempPath);
}

std::unique_ptr<WritableFile> FaultyFileSystem::create(const std::string& path)
{
    if (record(FsStep::Create, path)) {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(path, kInjectedReason));
    }
    return wrap(real_.create(path), path);
}

std::unique_ptr<WritableFile> FaultyFileSystem::openForOverwrite(const std::string& path)
{
    if (record(FsStep::OpenForOverwrite, path)) {
        throw UserError(ErrorKind::FileIo, cannotOpenMessage(path, kInjectedReason));
    }
    return wrap(real_.openForOverwrite(path), path);
}

bool FaultyFileSystem::renameNoReplace(const std::string& from, const std::string& to)
{
    if (record(FsStep::RenameNoReplace, from, to)) {
        return false;
    }
    return real_.renameNoReplace(from, to);
}

bool FaultyFileSystem::remove(const std::string& path)
{
    if (record(FsStep::Remove, path)) {
        return false;
    }
    return real_.remove(path);
}

void FaultyFileSystem::replace(const std::string& from, const std::string& to)
{
    if (record(FsStep::Replace, from, to)) {
        throw UserError(ErrorKind::FileIo, cannotCreateMessage(to, kInjectedReason));
    }
    real_.replace(from, to);
}

}  // namespace quillfax::test

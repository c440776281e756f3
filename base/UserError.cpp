/*
 * Builds the texts for failed opens, creations, reads and writes, each with the file's name in
 * quotes and the given reason after it.
 */
#include "base/UserError.h"

namespace quillfax {

// The reason closes the message exactly as given, with no full stop added.
std::string cannotOpenMessage(const std::string& fileName, const std::string& reason)
{
    return "Cannot open file \"" + fileName + "\". " + reason;
}

std::string cannotCreateMessage(const std::string& fileName, const std::string& reason)
{
    return "Cannot create file \"" + fileName + "\". " + reason;
}

namespace {

// Adds the full stop itself, so a reason passed here comes without one.
std::string streamMessage(const char* what, const std::string& fileName, const std::string& reason)
{
    return std::string(what) + ": \"" + fileName + "\": " + reason + ".";
}

}  // namespace

std::string streamWriteMessage(const std::string& fileName, const std::string& reason)
{
    return streamMessage(kStreamWriteError, fileName, reason);
}

std::string streamReadMessage(const std::string& fileName, const std::string& reason)
{
    return streamMessage(kStreamReadError, fileName, reason);
}

}  // namespace quillfax

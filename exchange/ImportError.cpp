/*
 * Builds the shared user-facing error that reports why a file was refused.
 */
#include "exchange/ImportError.h"

namespace quillfax {

UserError importError(const std::string& fileName, const std::string& what, ErrorKind kind)
{
    return UserError(kind, "Cannot import \"" + fileName + "\": " + what);
}

}  // namespace quillfax

#pragma once
// The error of reading a font from another program's file.

#include <string>

#include "base/UserError.h"

namespace quillfax {

// `Cannot import "FILE": WHAT`; TooLarge where the font format cannot hold
// what the file has.
UserError importError(const std::string& fileName, const std::string& what,
                      ErrorKind kind = ErrorKind::InvalidImport);

}  // namespace quillfax

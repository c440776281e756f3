#pragma once
// The error of reading a font from another program's file, and how such
// errors and the notices of an import name the options that would change it.

#include <string>

#include "base/UserError.h"

namespace quillfax {

// The words a message uses for an option of the import where it says which
// one would help ("the size option picks one"): these by default, a front
// end's own where it gives them (a command line, its flags).
struct ImportOptionNames {
    std::string size = "the size option";
    std::string face = "the face option";
    std::string instance = "the instance option";
    std::string fit = "overhang fit";
    std::string clip = "overhang clip";
};

// `Cannot import "FILE": WHAT`; TooLarge where the font format cannot hold
// what the file has.
UserError importError(const std::string& fileName, const std::string& what,
                      ErrorKind kind = ErrorKind::InvalidImport);

}  // namespace quillfax

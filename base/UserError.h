#pragma once
// The one error type for what the user is told. Its message is shown as it
// stands; its kind tells how to show it (the window gives a file that is not
// a font container a plain notice and everything else the error report) and
// lets a caller tell the failures apart without parsing the text.

#include <stdexcept>
#include <string>

namespace quillfax {

enum class ErrorKind {
    NotAContainer,     // a file without the MADSPACK 2.0 signature
    Damaged,           // data that cannot be what it claims (FAB, container or FF)
    ReadPastEnd,       // data that ends before what has to be read ("Stream read error")
    FileIo,            // a file that cannot be opened, created, read, written or renamed
    TooLarge,          // more than a file format can hold
    TooSmall,          // fewer bytes than a file format needs
    InvalidKeyMap,     // a key-map entry that cannot be taken or saved
    InvalidGlyphText,  // a line of a glyph text drawing that cannot be read
    InvalidImport,     // a font of another program or a glyph sheet that cannot be read into a font
    InvalidOption,     // an option of an import, export or preview outside its range
    NothingToDraw      // a preview that would have no pixels
};

class UserError : public std::runtime_error {
public:
    UserError(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind)
    {
    }

    ErrorKind kind() const noexcept { return kind_; }

private:
    ErrorKind kind_;
};

inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kStreamWriteError = "Stream write error";

}  // namespace quillfax

#pragma once
// The one error type of the core. Its message is what the user is shown,
// as it stands; the window's command handler catches it and reports it.

#include <stdexcept>
#include <string>

namespace quillfax {

class UserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that does not start with the MADSPACK 2.0 signature. The window shows
// it as a plain message rather than as an error report, so it has its own type.
class NotMadspackError : public UserError {
public:
    using UserError::UserError;
};

// "Cannot open file "NAME". REASON" and its relatives.
std::string cannotOpenMessage(const std::string& fileName, const std::string& reason);
std::string cannotCreateMessage(const std::string& fileName, const std::string& reason);

inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kStreamWriteError = "Stream write error";

// "Stream write error: "NAME": REASON." and the same for reading, where the
// system gave a reason (a full disk, a failing device).
std::string streamWriteMessage(const std::string& fileName, const std::string& reason);
std::string streamReadMessage(const std::string& fileName, const std::string& reason);

}  // namespace quillfax

#include "base/UserError.h"

namespace quillfax {

std::string cannotOpenMessage(const std::string& fileName, const std::string& reason)
{
    return "Cannot open file \"" + fileName + "\". " + reason;
}

std::string cannotCreateMessage(const std::string& fileName, const std::string& reason)
{
    return "Cannot create file \"" + fileName + "\". " + reason;
}

}  // namespace quillfax

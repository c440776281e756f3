/*
 * Prints the commands' shared warning line and takes file names from options, leaving the target
 * as it was when the name is empty.
 */
#include "app/quillfax-font/ToolCommand.h"

namespace quillfax {

void printWarning(std::ostream& err, const std::string& message)
{
    err << kProgram << ": warning: " << message << '\n';
}

std::string takeFileName(const std::string& value, std::string& into)
{
    if (value.empty()) {
        return "a file name is empty";
    }
    into = value;
    return "";
}

}  // namespace quillfax

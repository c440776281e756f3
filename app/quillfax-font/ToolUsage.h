#pragma once
// The help of quillfax-font, put together from the parts each command family
// keeps beside its runners, and the usage error.

#include <ostream>
#include <string>

namespace quillfax {

// The whole text of --help.
std::string usageText();

// Prints "quillfax-font: PROBLEM", the one line of usage and where the rest
// is; returns the usage error's exit status.
int usageError(std::ostream& err, const std::string& problem);

}  // namespace quillfax

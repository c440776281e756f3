#pragma once
// The "--NAME VALUE" options of quillfax-font, parsed: each command family
// keeps the options only it takes, the command table says which command takes
// which, and a command gets them all in one struct beside its arguments.

#include <algorithm>
#include <string>
#include <vector>

#include "app/quillfax-font/DiffCommand.h"
#include "app/quillfax-font/ExchangeCommands.h"
#include "app/quillfax-font/GlyphCommands.h"

namespace quillfax {

struct ToolOptions {
    ExchangeOptions exchange;
    GlyphOptions glyph;
    DiffOptions diff;
    std::vector<std::string> given;  // the names of the options given, in order

    bool wasGiven(const std::string& name) const
    {
        return std::find(given.begin(), given.end(), name) != given.end();
    }
};

}  // namespace quillfax

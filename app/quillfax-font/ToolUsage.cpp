/*
 * Joins the command families' help texts and its own into the --help text, and prints the short
 * form for usage errors. The pieces are plain strings that end their own lines, so the joining
 * adds newlines only for headings and blank lines.
 */
#include "app/quillfax-font/ToolUsage.h"

#include "app/quillfax-font/DiffCommand.h"
#include "app/quillfax-font/ExchangeCommands.h"
#include "app/quillfax-font/FileCommands.h"
#include "app/quillfax-font/FontTool.h"
#include "app/quillfax-font/GlyphCommands.h"
#include "app/quillfax-font/ToolCommand.h"

namespace quillfax {
namespace {

constexpr const char* kIntro =
    "Usage: quillfax-font COMMAND ARGUMENTS\n"
    "Check, dump and rewrite FF font files (MADSPACK 2.0 containers), exchange\n"
    "them with other editors as BDF and PNG, import the fonts of other programs,\n"
    "preview text, and edit, copy, restore and compare glyphs.\n";

constexpr const char* kGeneralOptionsHelp =
    "  -h, --help       print this help and exit\n"
    "  --version        print the program's name and version and exit\n";

// diff is set apart because its 1 means a difference and not a failure, which moves its failures
// to 2.
constexpr const char* kExitStatusHelp =
    "Exit status: 0 on success, 1 when the command failed, 2 on a usage error;\n"
    "diff exits with 0 when the fonts are the same, 1 when they differ and 2 on\n"
    "any error.\n";

// '#66' is quoted because a shell would take a bare #66 for a comment and leave --to without a
// value. inks=2,1,3 swaps inks 1 and 2 and keeps 3.
constexpr const char* kExamplesHelp =
    "Examples:\n"
    "  quillfax-font edit FONT.FF 'a-z,#128' flip=h inks=2,1,3\n"
    "  quillfax-font copy Old.FF New.FF A-Z --to '#66'\n"
    "  quillfax-font restore FONT.FF A-Z\n"
    "  quillfax-font widths FONT.FF > widths.csv\n"
    "  quillfax-font widths FONT.FF --set widths.csv\n"
    "  quillfax-font diff FONT.FF FONT.FF.bak --png changes.png\n"
    "  quillfax-font preview FONT.FF Hello hello.png --colours 000000,FFFFFF,AAAAAA,555555\n";

}  // namespace

// The std::string made from kIntro must stay first: two plain C strings cannot be added.
std::string usageText()
{
    // The families in the order of the command table.
    return std::string(kIntro) + "\nCommands:\n" + kFileCommandsHelp + kExchangeCommandsHelp +
           kGlyphCommandsHelp + kDiffCommandHelp + "\n" + kGlyphSheetHelp + "\nOptions:\n" +
           kGeneralOptionsHelp + kExchangeOptionsHelp + kGlyphOptionsHelp + kDiffOptionsHelp +
           "\n" + kExitStatusHelp + "\n" + kExamplesHelp + "\n" + kGlyphSelectionHelp;
}

// Prints and returns the status instead of exiting, so the caller can hand it on as the command's
// result.
int usageError(std::ostream& err, const std::string& problem)
{
    // The one line of usage and where the rest is: the whole help would scroll
    // the message itself off the terminal.
    err << kProgram << ": " << problem << "\n\nUsage: " << kProgram << " COMMAND ARGUMENTS\nRun \""
        << kProgram << " --help\" for the commands and options.\n";
    return kExitUsage;
}

}  // namespace quillfax

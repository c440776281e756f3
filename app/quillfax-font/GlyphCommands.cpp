/*
 * Implements the edit, copy, restore and widths commands on font files, with their help texts,
 * options and usage checks. A usage check parses the arguments and returns a problem text, empty
 * when there is none; the run functions parse the same words again without looking at the problem,
 * so the check has to come first. A command that changes a font takes the save lock, loads the
 * font, alters a copy and hands both versions to saveIfChanged. edit and widths change glyphs
 * through applyToPresent, while copy and restore share copyBetweenFiles.
 */
#include "app/quillfax-font/GlyphCommands.h"

#include <memory>
#include <string_view>
#include <vector>

#include "app/quillfax-font/GlyphEditOp.h"
#include "app/quillfax-font/GlyphSelection.h"
#include "app/quillfax-font/ToolOptions.h"
#include "app/quillfax-font/UnchangedSave.h"
#include "app/quillfax-font/WidthTable.h"
#include "base/SafeSave.h"
#include "base/UserError.h"
#include "font/FontFile.h"
#include "font/GlyphOps.h"

namespace quillfax {

// The limits and examples are plain text, not built from the constants the code uses, so a change
// to a range or an operation has to be repeated here.
const char* const kGlyphCommandsHelp =
    "  edit FONT GLYPHS OP [OP...]\n"
    "                   apply the OPs in order to every present glyph of GLYPHS\n"
    "                   (absent ones are skipped and counted in a warning), then\n"
    "                   save FONT as resave does. OPs: shift=DX,DY (the pixels move\n"
    "                   DX right and DY down, negative left and up; what moves out\n"
    "                   is lost), roll=DX,DY (the same, wrapping round within the\n"
    "                   glyph), flip=h (left-right), flip=v (top-bottom),\n"
    "                   inks=A,B,C (inks 1, 2 and 3 become A, B and C, each 0 to\n"
    "                   3), clear (every pixel background), width=N (0 to 255, as\n"
    "                   Wider/Tighter: background columns added or the rightmost\n"
    "                   dropped). Example: edit FONT.FF 'A-Z,#128' shift=0,-1\n"
    "  copy FROM FONT GLYPHS [--to GLYPH]\n"
    "                   put the glyphs GLYPHS of FROM into the same slots of FONT,\n"
    "                   or into the slots from GLYPH on, each exactly as it is in\n"
    "                   FROM, present or absent; the heights must be equal. FONT is\n"
    "                   saved as by edit. Example: copy Old.FF New.FF a-z --to A\n"
    "  restore FONT GLYPHS [--from BACKUP]\n"
    "                   copy GLYPHS back from FONT.bak (or BACKUP) as copy does;\n"
    "                   the font before the restore becomes the new backup, so a\n"
    "                   second restore undoes the first. Example: restore FONT.FF all\n"
    "  widths FONT [--set FILE.csv]\n"
    "                   print code,char,width and a line per present glyph (65,A,7);\n"
    "                   with --set, read such a table (the header is optional, the\n"
    "                   code decides) and give each listed present glyph its width\n"
    "                   as width=N does. Example: widths FONT.FF > w.csv\n";

const char* const kGlyphOptionsHelp =
    "  --to GLYPH       copy: the first slot the glyphs go to (a character or #N)\n"
    "  --from BACKUP    restore: the backup to take the glyphs from\n"
    "  --set FILE.csv   widths: the table of widths to give the glyphs\n";

const char* const kGlyphSelectionHelp =
    "GLYPHS is a comma-separated list of items, each a character (the glyph of its\n"
    "code page 850 code minus one, as preview takes it), X-Y (every glyph from X's\n"
    "to Y's), #N or #N-#M (glyph codes, index + 1, 1 to 128) or all; #44 and #45\n"
    "name the comma and the dash. Quote GLYPHS or --to GLYPH where a # starts it\n"
    "('#65'): in a shell, a # that starts a word begins a comment.\n";

namespace {

// Returns the problem text, or an empty string once the slot is stored. The problem is tested
// before front() is called, which needs a non-empty list.
std::string takeToGlyph(const std::string& value, ToolOptions& options)
{
    const GlyphSelection glyph = parseSingleGlyph(value);
    if (!glyph.problem.empty()) {
        return glyph.problem;
    }
    options.glyph.toGlyph = glyph.glyphs.front();
    return "";
}

// The name lands in options.glyph.from, where runRestore reads an empty string as "not given" and
// falls back to the default backup.
std::string takeFrom(const std::string& value, ToolOptions& options)
{
    return takeFileName(value, options.glyph.from);
}

// A non-empty options.glyph.set is what switches runWidths from printing the table to changing the
// font.
std::string takeSet(const std::string& value, ToolOptions& options)
{
    return takeFileName(value, options.glyph.set);
}

// Pairs each option with the function that takes its value. glyphOptions() returns a span over
// this array, which stays valid because the array has static storage.
const ToolOption kOptions[] = {
    // A missing GLYPH may be a # the shell took for a comment.
    {"--to", false, takeToGlyph, kShellCommentNote},
    {"--from", false, takeFrom},
    {"--set", false, takeSet},
};

// Only exactly 1 takes the singular, so 0 gives "0 glyphs" and 1 gives "1 glyph".
std::string counted(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Keeps the order of the command line, which matters because each operation works on the result of
// the one before. Problems are not looked at here; editUsageProblem reports them.
std::vector<GlyphEditOp> editOps(ToolArgs ops)
{
    std::vector<GlyphEditOp> parsed;
    for (const std::string& op : ops) {
        parsed.push_back(parseGlyphEditOp(op));
    }
    return parsed;
}

// Applies `ops`, in order, to each present glyph of `glyphs`; returns how many were absent.
std::size_t applyToPresent(Ttipofont1& font, const std::vector<int>& glyphs,
                           const std::vector<GlyphEditOp>& ops)
{
    std::size_t absent = 0;
    for (const int glyph : glyphs) {
        // Presence is tested once, before the first operation, so an absent glyph gets none of
        // them. A glyph listed twice is edited, or counted, twice.
        if (glyphAt(font, glyph).present == 0) {
            ++absent;
            continue;
        }
        for (const GlyphEditOp& op : ops) {
            op.apply(font, glyph);
        }
    }
    return absent;
}

// Absent glyphs only cause a warning; the command goes on to save the others.
void warnAbsent(std::ostream& err, std::size_t absent, const std::string& fileName)
{
    if (absent > 0) {
        printWarning(err, "skipped " + counted(absent, "absent glyph", "absent glyphs") + " of \"" +
                              fileName + "\"");
    }
}

// Puts glyphs `glyphs` of `from` into `into`, from `firstTarget` on when given.
void copyGlyphs(const Ttipofont1& from, Ttipofont1& into, const std::vector<int>& glyphs,
                std::optional<int> firstTarget)
{
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // Targets follow the position in the list, not the gaps between codes: indices 96, 98 with
        // a first target of 64 go to 64 and 65. The range is not checked here; copyUsageProblem
        // does that.
        const int target = firstTarget ? *firstTarget + static_cast<int>(i) : glyphs[i];
        putGlyph(into, target, glyphAt(from, glyphs[i]));
    }
}

// Throws before any glyph is copied or saved, so a mismatch leaves the font file as it was.
void checkHeights(const std::string& verb, const std::string& fromName, const Ttipofont1& from,
                  const std::string& intoName, const Ttipofont1& into)
{
    if (from.height != into.height) {
        throw UserError(ErrorKind::InvalidImport,
                        "Cannot " + verb + " glyphs from \"" + fromName + "\" (height " +
                            std::to_string(from.height) + ") into \"" + intoName + "\" (height " +
                            std::to_string(into.height) + "): the heights differ");
    }
}

// Copies the glyphs from one font file into another and saves it.
void copyBetweenFiles(const std::string& verb, const std::string& fromName,
                      const std::string& intoName, const std::string& glyphText,
                      std::optional<int> firstTarget, std::ostream& err, FileSystem& fs)
{
    // Held from before both reads: a save of the font also changes its backup.
    const std::unique_ptr<SaveLock> lock = lockForSaving(intoName, fs);
    // The source is a separate object from the target. Copying within one file therefore reads the
    // original glyphs even where the ranges overlap, as with a-c to b.
    const Ttipofont1 from = openFontFile(fromName, fs).font;
    LoadedFont into = openFontFile(intoName, fs);
    checkHeights(verb, fromName, from, intoName, into.font);
    // The changes go into a copy because saveIfChanged also needs the font as it was loaded.
    Ttipofont1 font = into.font;
    copyGlyphs(from, font, parseGlyphSelection(glyphText).glyphs, firstTarget);
    saveIfChanged(intoName, into, font, err, fs, *lock);
}

std::string glyphsProblem(const std::string& text) { return parseGlyphSelection(text).problem; }

}  // namespace

std::span<const ToolOption> glyphOptions() { return kOptions; }

// Expects FONT, GLYPHS and then the operations, and reads args[1] without testing the count, so
// the caller must supply at least two arguments.
std::string editUsageProblem(ToolArgs args, const ToolOptions&)
{
    std::string problem = glyphsProblem(args[1]);
    // Stops at the first problem, which a later valid operation would otherwise overwrite with an
    // empty text.
    for (std::size_t i = 2; i < args.size() && problem.empty(); ++i) {
        problem = parseGlyphEditOp(args[i]).problem;
    }
    return problem;
}

std::string copyUsageProblem(ToolArgs args, const ToolOptions& options)
{
    const GlyphSelection glyphs = parseGlyphSelection(args[2]);
    // Without --to each glyph keeps its own slot, so there is no range to check and the empty
    // problem is returned.
    if (!glyphs.problem.empty() || !options.glyph.toGlyph) {
        return glyphs.problem;
    }
    // toGlyph is a zero-based index, so adding the count gives the one-based code of the last
    // slot: --to A is 64, and 26 glyphs end at 90, the code of Z.
    const std::size_t last =
        static_cast<std::size_t>(*options.glyph.toGlyph) + glyphs.glyphs.size();
    // Ending exactly on the last slot is allowed. From #120 (index 119), 9 glyphs end at 128 and
    // fit, while 10 end at 129 and are refused.
    if (last > kGlyphSlots) {
        return "--to " + glyphLabel(*options.glyph.toGlyph) + ": " +
               counted(glyphs.glyphs.size(), "glyph", "glyphs") + " from there would end at code " +
               std::to_string(last) + ", past the 128 glyphs";
    }
    return "";
}

// Checks the selection only; whether the backup exists is found out in runRestore.
std::string restoreUsageProblem(ToolArgs args, const ToolOptions&)
{
    return glyphsProblem(args[1]);
}

void runEdit(ToolArgs args, const ToolOptions&, std::ostream&, std::ostream& err, FileSystem& fs)
{
    const std::string& fileName = args[0];
    // Held from the read on, so that no other save between is lost.
    const std::unique_ptr<SaveLock> lock = lockForSaving(fileName, fs);
    LoadedFont loaded = openFontFile(fileName, fs);
    Ttipofont1 font = loaded.font;
    const std::size_t absent =
        applyToPresent(font, parseGlyphSelection(args[1]).glyphs, editOps(args.subspan(2)));
    // Printed before the save, so the warning appears even if saving then fails.
    warnAbsent(err, absent, fileName);
    saveIfChanged(fileName, loaded, font, err, fs, *lock);
}

void runCopy(ToolArgs args, const ToolOptions& options, std::ostream&, std::ostream& err,
             FileSystem& fs)
{
    copyBetweenFiles("copy", args[0], args[1], args[2], options.glyph.toGlyph, err, fs);
}

void runRestore(ToolArgs args, const ToolOptions& options, std::ostream&, std::ostream& err,
                FileSystem& fs)
{
    const std::string& fileName = args[0];
    // Where the save puts the backup: beside the file a link leads to.
    const std::string backup =
        options.glyph.from.empty() ? backupName(savedFileOf(fileName, fs)) : options.glyph.from;
    // Looking at the kind first lets a missing backup or a non-regular file be reported as a
    // failed restore that names both files.
    const FileKind kind = fs.kindOf(backup);
    if (kind == FileKind::Missing) {
        throw UserError(ErrorKind::FileIo, "Cannot restore \"" + fileName +
                                               "\": there is no backup \"" + backup + "\"");
    }
    if (kind != FileKind::Regular) {
        throw UserError(ErrorKind::FileIo, "Cannot restore \"" + fileName + "\": its backup \"" +
                                               backup + "\" is " + fileKindName(kind) +
                                               ", not a font file");
    }
    // The backup is the source and the font the target, with no first target, so glyphs return to
    // their own slots. The backup is read into memory before the save replaces it.
    copyBetweenFiles("restore", backup, fileName, args[1], std::nullopt, err, fs);
}

void runWidths(ToolArgs args, const ToolOptions& options, std::ostream& out, std::ostream& err,
               FileSystem& fs)
{
    const std::string& fileName = args[0];
    // Printing only reads the font, so it takes no lock.
    if (options.glyph.set.empty()) {
        out << formatWidthTable(openFontFile(fileName, fs).font);
        return;
    }
    // Asks for one byte more than the limit, so that a file of exactly the limit can be told from
    // a larger one.
    const std::vector<std::uint8_t> bytes = fs.read(options.glyph.set, kWidthTableMaxFileSize + 1);
    if (bytes.size() > kWidthTableMaxFileSize) {
        throw UserError(ErrorKind::TooLarge, "Cannot read the widths in \"" + options.glyph.set +
                                                 "\": it is larger than 1 MiB, far more than a "
                                                 "table of 128 widths needs");
    }
    // The view borrows from bytes, which must outlive the parse. The table is dealt with before
    // the lock is taken and the font opened.
    const std::vector<WidthEntry> entries =
        parseWidthTable(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        options.glyph.set);
    const std::unique_ptr<SaveLock> lock = lockForSaving(fileName, fs);
    LoadedFont loaded = openFontFile(fileName, fs);
    Ttipofont1 font = loaded.font;
    std::size_t absent = 0;
    for (const WidthEntry& entry : entries) {
        // Each call handles one glyph and returns 0 or 1, so the sum is the number of listed
        // glyphs that are absent.
        absent += applyToPresent(font, {entry.glyph}, {widthOp(entry.width)});
    }
    warnAbsent(err, absent, fileName);
    saveIfChanged(fileName, loaded, font, err, fs, *lock);
}

}  // namespace quillfax

#pragma once
// GLYPHS on the command line: a comma-separated list of items, each one of
//   C        a single character: the glyph of its code page 850 code minus one;
//   X-Y      two such characters: every glyph from X's to Y's, both included;
//   #N       a glyph code (index + 1), 1 to 128; #N-#M every code from N to M;
//   all      every glyph.
// `#44` and `#45` name the comma and the dash. The text is UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace quillfax {

struct GlyphSelection {
    // Glyph indices in the order named, each once; empty when `problem` is set.
    std::vector<int> glyphs;
    // What is wrong with the text, for a usage error; "" when nothing.
    std::string problem;
};

// A list that stops short gets kShellCommentNote added to its problem.
GlyphSelection parseGlyphSelection(std::string_view text);

// True when the list ends where an item should follow, after a comma or a dash.
bool stopsShort(std::string_view text);

// Added to a usage error where the shell may have taken the rest of the line
// for a comment: a missing GLYPHS or --to value, a list that stops short.
extern const char* const kShellCommentNote;

// One glyph, as `--to GLYPH` names it: a single character or #N.
GlyphSelection parseSingleGlyph(std::string_view text);

// The glyph's character for people: its code page 850 character as UTF-8, ""
// for the codes of control characters (1 to 31 and 127).
std::string glyphCharacter(int glyphIndex);

// "#65 A", or "#10" where the glyph has no printable character or is the space.
std::string glyphLabel(int glyphIndex);

}  // namespace quillfax

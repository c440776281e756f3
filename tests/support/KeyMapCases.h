#pragma once
// Case tables of the key map's rules that both the key map's own test and
// the list editor's test run: the core through KeyMap, the window through the
// keys and typing that reach the same operations.

#include <cstddef>
#include <string>
#include <vector>

#include "charcodes/KeyMap.h"

namespace quillfax::test {

using Rows = std::vector<KeyMapRow>;

// The rows of a new key map: one empty row.
inline const Rows kStartRows = {{"", ""}};

enum class RowCommand {
    InsertAboveCurrent,  // the editor's Insert
    AddBelowLast,        // the editor's Down on the last row
    DeleteCurrent,       // the editor's Ctrl+Delete
};

struct RowCommandCase {
    const char* name;
    Rows rows;
    std::size_t current;
    RowCommand command;
    Rows expected;
    std::size_t expectedCurrent;
};

inline std::vector<RowCommandCase> rowCommandCases()
{
    using enum RowCommand;
    const Rows ab = {{"a", "b"}};
    const Rows abCd = {{"a", "b"}, {"c", "d"}};
    const Rows abEmpty = {{"a", "b"}, {"", ""}};
    return {
        {"InsertAboveARowWithAKey",
         abCd,
         1,
         InsertAboveCurrent,
         {{"a", "b"}, {"", ""}, {"c", "d"}},
         1},
        {"InsertAboveTheFirstRow", ab, 0, InsertAboveCurrent, {{"", ""}, {"a", "b"}}, 0},
        {"NoInsertOnARowWithOnlyAValue",
         {{"a", "b"}, {"", "v"}},
         1,
         InsertAboveCurrent,
         {{"a", "b"}, {"", "v"}},
         1},
        {"NoInsertOnAnEmptyRow", abEmpty, 1, InsertAboveCurrent, abEmpty, 1},
        {"AddBelowTheLastRow", ab, 0, AddBelowLast, abEmpty, 1},
        {"NoAddBelowFromAnEarlierRow", abCd, 0, AddBelowLast, abCd, 0},
        {"NoAddBelowAnEmptyLastRow", abEmpty, 1, AddBelowLast, abEmpty, 1},
        {"NoAddBelowALastRowWithOnlyAValue", {{"", "v"}}, 0, AddBelowLast, {{"", "v"}}, 0},
        {"DeleteAMiddleRow",
         {{"a", "b"}, {"c", "d"}, {"e", "f"}},
         1,
         DeleteCurrent,
         {{"a", "b"}, {"e", "f"}},
         1},
        {"DeleteTheLastRowMovesTheCursorUp", abCd, 1, DeleteCurrent, ab, 0},
        {"DeleteTheOnlyRowEmptiesIt", ab, 0, DeleteCurrent, kStartRows, 0},
    };
}

// A key typed into the last row of `rows` (an empty one) that is refused.
struct RefusedKeyCase {
    const char* name;
    Rows rows;
    std::string key;  // code page 1252
    std::string message;
};

inline std::vector<RefusedKeyCase> refusedKeyCases()
{
    return {
        {"DuplicateKey",
         {{"a", "b"}, {"", ""}},
         "a",
         "A key with the name of \"a\" already exists"},
        {"DuplicateKeyInCodePage1252",
         {{"\xE9", "b"}, {"", ""}},
         "\xE9",
         "A key with the name of \"\xC3\xA9\" already exists"},
        {"EqualsSign", {{"a", "b"}, {"", ""}}, "=", kKeyEqualsSignError},
    };
}

}  // namespace quillfax::test

// The key map's rows and the list editor's rules: unique keys, no "=", the
// add-pair-at-end rule and the row commands.

#include "charcodes/KeyMap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/UserError.h"
#include "tests/support/KeyMapCases.h"
#include "tests/support/TestUtil.h"

namespace quillfax {
namespace {

using test::CaseName;
using test::errorOf;
using test::Rows;

// A map holding `rows` with `current` as the cursor's row.
KeyMap mapOf(const Rows& rows, std::size_t current = 0)
{
    KeyMap map;
    // Stand-in keys make room for every row; the rows then replace them.
    map.setKey(0, "\x01");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        map.addPairAtEnd(std::string(1, static_cast<char>(i + 1)), "");
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        map.setKey(i, "");
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        map.setRow(i, rows[i]);
    }
    // The cursor moves last because a row that does not exist yet is refused with
    // std::out_of_range.
    map.setCurrentRow(current);
    return map;
}

TEST(KeyMapTest, StartsWithOneEmptyCurrentRow)
{
    const KeyMap map;
    EXPECT_EQ(map.rows(), (Rows{{"", ""}}));
    EXPECT_EQ(map.currentRow(), 0u);
}

TEST(KeyMapTest, MessagesShowTheKeyInUtf8)
{
    EXPECT_EQ(duplicateKeyMessage("a"), "A key with the name of \"a\" already exists");
    // Keys are raw single bytes, so 0xE9 has to become the two bytes 0xC3 0xA9 before it can stand
    // in a UTF-8 message.
    EXPECT_EQ(duplicateKeyMessage("\xE9"), "A key with the name of \"\xC3\xA9\" already exists");
}

struct KeyCase {
    const char* name;
    Rows rows;
    std::size_t index;
    std::string key;
    // Without a value, the key must be accepted.
    std::optional<std::string> error;
};

class SetKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(SetKeyTest, AcceptsOrRefusesAndKeepsTheRowOnRefusal)
{
    const KeyCase& c = GetParam();
    KeyMap map = mapOf(c.rows);
    const auto error = errorOf([&] { map.setKey(c.index, c.key); });
    EXPECT_EQ(error, c.error);
    // An accepted key changes that one field and nothing else; a refused one leaves the rows equal
    // to the input.
    Rows expected = c.rows;
    if (!c.error) {
        expected[c.index].key = c.key;
    }
    EXPECT_EQ(map.rows(), expected);
}

const Rows kAbCd = {{"a", "b"}, {"c", "d"}, {"", ""}};

// The duplicate check passes over the row being edited, so "a" may be set on its own row again,
// and it ignores empty keys, so several rows may lack one. An "=" is refused anywhere in the key,
// not just when it stands alone.
INSTANTIATE_TEST_SUITE_P(
    Keys, SetKeyTest,
    testing::Values(KeyCase{"NewKey", kAbCd, 2, "x", std::nullopt},
                    KeyCase{"OwnKeyAgain", kAbCd, 0, "a", std::nullopt},
                    KeyCase{"EmptyKeyBesideEmptyKeys", {{"", "v"}, {"", ""}}, 1, "", std::nullopt},
                    KeyCase{"ClearingAKey", kAbCd, 0, "", std::nullopt},
                    KeyCase{"EqualsSignInALongerKey", kAbCd, 2,
                            "x=", std::string(kKeyEqualsSignError)},
                    KeyCase{"CaseMatters", kAbCd, 2, "A", std::nullopt}),
    CaseName{});

class RefusedKeyTest : public testing::TestWithParam<test::RefusedKeyCase> {};

TEST_P(RefusedKeyTest, LeavesTheRowsAsTheyWere)
{
    const test::RefusedKeyCase& c = GetParam();
    KeyMap map = mapOf(c.rows);
    // The key goes into the last row, so a case needs at least one row.
    EXPECT_EQ(errorOf([&] { map.setKey(c.rows.size() - 1, c.key); }), c.message);
    EXPECT_EQ(map.rows(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Keys, RefusedKeyTest, testing::ValuesIn(test::refusedKeyCases()),
                         CaseName{});

TEST(KeyMapTest, ValuesMayHoldAnything)
{
    KeyMap map = mapOf({{"a", "b"}, {"c", "d"}});
    map.setValue(1, "=");
    map.setValue(0, "d");  // values need not be unique
    EXPECT_EQ(map.rows(), (Rows{{"a", "d"}, {"c", "="}}));
}

TEST(KeyMapTest, SetRowChecksTheKey)
{
    KeyMap map = mapOf({{"a", "b"}, {"c", "d"}});
    // The new value "z" must not get in either: setRow changes the whole row or nothing.
    EXPECT_EQ(errorOf([&] { map.setRow(1, {"a", "z"}); }), duplicateKeyMessage("a"));
    EXPECT_EQ(map.rows(), (Rows{{"a", "b"}, {"c", "d"}}));
}

struct AddPairCase {
    const char* name;
    Rows rows;
    std::size_t current;
    KeyMapRow pair;
    Rows expected;
    // Compared only when the pair is accepted; the refused cases just hold 0 here.
    std::size_t expectedIndex;
    std::optional<std::string> error;
};

class AddPairAtEndTest : public testing::TestWithParam<AddPairCase> {};

TEST_P(AddPairAtEndTest, FillsAnEmptyCurrentRowOrAppends)
{
    const AddPairCase& c = GetParam();
    KeyMap map = mapOf(c.rows, c.current);
    std::size_t index = 0;
    const auto error = errorOf([&] { index = map.addPairAtEnd(c.pair.key, c.pair.value); });
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(map.rows(), c.expected);
    if (!c.error) {
        EXPECT_EQ(index, c.expectedIndex);
    }
    // Adding a pair does not move the cursor, even when the pair lands in a new row.
    EXPECT_EQ(map.currentRow(), c.current);
}

// A row counts as empty only when both key and value are empty, and only the current row is
// considered for filling. With the cursor on {"a", "b"} and an empty row 1 below it, the new pair
// goes to index 2.
INSTANTIATE_TEST_SUITE_P(
    Pairs, AddPairAtEndTest,
    testing::Values(
        AddPairCase{"IntoTheStartRow", {{"", ""}}, 0, {"a", "b"}, {{"a", "b"}}, 0, std::nullopt},
        AddPairCase{"BelowTheLastRow",
                    {{"a", "b"}},
                    0,
                    {"c", "d"},
                    {{"a", "b"}, {"c", "d"}},
                    1,
                    std::nullopt},
        AddPairCase{"IntoAnEmptyRowInTheMiddle",
                    {{"a", "b"}, {"", ""}, {"c", "d"}},
                    1,
                    {"e", "f"},
                    {{"a", "b"}, {"e", "f"}, {"c", "d"}},
                    1,
                    std::nullopt},
        AddPairCase{"PastAnEmptyRowThatIsNotCurrent",
                    {{"a", "b"}, {"", ""}},
                    0,
                    {"c", "d"},
                    {{"a", "b"}, {"", ""}, {"c", "d"}},
                    2,
                    std::nullopt},
        AddPairCase{"CurrentRowWithOnlyAValueIsNotEmpty",
                    {{"", "v"}},
                    0,
                    {"a", "b"},
                    {{"", "v"}, {"a", "b"}},
                    1,
                    std::nullopt},
        AddPairCase{"DuplicateWhenAppending",
                    {{"a", "b"}},
                    0,
                    {"a", "z"},
                    {{"a", "b"}},
                    0,
                    duplicateKeyMessage("a")},
        AddPairCase{"DuplicateWhenFilling",
                    {{"a", "b"}, {"", ""}},
                    1,
                    {"a", "z"},
                    {{"a", "b"}, {"", ""}},
                    0,
                    duplicateKeyMessage("a")},
        AddPairCase{"EqualsSign",
                    {{"", ""}},
                    0,
                    {"=", "x"},
                    {{"", ""}},
                    0,
                    std::string(kKeyEqualsSignError)}),
    CaseName{});

TEST(KeyMapTest, FindKeyNeverFindsTheEmptyKey)
{
    const KeyMap map = mapOf({{"", ""}, {"a", "b"}});
    // Row 0 does have an empty key, yet it is not reported. The later lookup of "b" fails because
    // "b" is only a value.
    EXPECT_EQ(map.findKey(""), std::nullopt);
    EXPECT_EQ(map.findKey("a"), 1u);
    EXPECT_EQ(map.findKey("b"), std::nullopt);
}

class RowCommandTest : public testing::TestWithParam<test::RowCommandCase> {};

// The adds work only from a row with a key; a delete always keeps one row.
TEST_P(RowCommandTest, ChangesTheRowsAndTheCursor)
{
    const test::RowCommandCase& c = GetParam();
    KeyMap map = mapOf(c.rows, c.current);
    switch (c.command) {
    case test::RowCommand::InsertAboveCurrent:
        // The return value must say whether a row was added, which is the same as whether the
        // expected rows differ from the given ones.
        EXPECT_EQ(map.insertRowAboveCurrent(), c.expected != c.rows);
        break;
    case test::RowCommand::AddBelowLast:
        EXPECT_EQ(map.addRowBelowLast(), c.expected != c.rows);
        break;
    case test::RowCommand::DeleteCurrent: map.deleteCurrentRow(); break;
    }
    EXPECT_EQ(map.rows(), c.expected);
    EXPECT_EQ(map.currentRow(), c.expectedCurrent);
}

INSTANTIATE_TEST_SUITE_P(Commands, RowCommandTest, testing::ValuesIn(test::rowCommandCases()),
                         CaseName{});

TEST(KeyMapTest, ADeletedKeyMayBeUsedAgain)
{
    KeyMap map = mapOf({{"a", "b"}, {"", ""}}, 0);
    // The cursor then stands on the remaining empty row, so the next pair fills it and the map
    // ends with one row.
    map.deleteCurrentRow();
    EXPECT_NO_THROW(map.addPairAtEnd("a", "z"));
    EXPECT_EQ(map.rows(), (Rows{{"a", "z"}}));
}

TEST(KeyMapTest, OutOfRangeRowsAreProgrammingErrors)
{
    // A new map has only row 0, so index 1 is the first one out of range.
    KeyMap map;
    EXPECT_THROW(map.setCurrentRow(1), std::out_of_range);
    EXPECT_THROW(map.setKey(1, "a"), std::out_of_range);
    EXPECT_THROW((void)map.row(1), std::out_of_range);
}

}  // namespace
}  // namespace quillfax

#pragma once
// The key map: the rows of the list editor, each a "Key" and a "Key to
// display", and the row of the editor's cursor. Keys and values are texts of
// code page 1252 bytes; the editor holds one character in each.
//
// Keys are unique and never contain "=". An empty key is never a duplicate.
// Every operation that would break this throws UserError with the message the
// user sees and leaves the map as it was. There is always at least one row.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quillfax {

struct KeyMapRow {
    std::string key;
    std::string value;

    bool isEmpty() const { return key.empty() && value.empty(); }
    bool operator==(const KeyMapRow&) const = default;
};

inline constexpr const char* kKeyEqualsSignError = "Key may not contain equals sign (\"=\")";

// "A key with the name of "KEY" already exists", the key shown in UTF-8.
std::string duplicateKeyMessage(const std::string& key);

class KeyMap {
public:
    // One empty row, which is the current row.
    KeyMap();

    std::size_t rowCount() const { return rows_.size(); }
    const std::vector<KeyMapRow>& rows() const { return rows_; }
    // Index errors are programming errors: std::out_of_range.
    const KeyMapRow& row(std::size_t index) const { return rows_.at(index); }

    std::size_t currentRow() const { return current_; }
    void setCurrentRow(std::size_t index);

    // The row holding `key`, for a non-empty key.
    std::optional<std::size_t> findKey(const std::string& key) const;

    // Throws the equals-sign or duplicate-key error when `key` may not stand
    // in row `index`.
    void checkKey(std::size_t index, const std::string& key) const;

    void setKey(std::size_t index, const std::string& key);
    void setValue(std::size_t index, const std::string& value);
    // Key and value at once, with the key checked (taking back an edit).
    void setRow(std::size_t index, const KeyMapRow& row);

    // Adding a pair at the end: into the current row when that row is empty,
    // otherwise as a new row below the last one. The current row stays.
    // Returns the index of the row that received the pair.
    std::size_t addPairAtEnd(const std::string& key, const std::string& value);

    // The editor's row commands. The two adds work only while the current row
    // has a key and return whether a row was added; the new row is current.
    bool insertRowAboveCurrent();
    bool addRowBelowLast();  // only from the last row
    // The index the new row would get, or nullopt when the command may not add one.
    std::optional<std::size_t> rowForInsertAboveCurrent() const;
    std::optional<std::size_t> rowForAddBelowLast() const;
    // Removes the current row; the only row is emptied instead, so the
    // editor always has a row to type in.
    void deleteCurrentRow();

private:
    std::vector<KeyMapRow> rows_;
    std::size_t current_ = 0;
};

}  // namespace quillfax

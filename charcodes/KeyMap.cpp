/*
 * Edits an ordered list of key and value rows, one of them current, in which no two rows share a
 * non-empty key. The list starts with one row and deletion never empties it, so current_ can index
 * it unchecked. Key changes pass checkKey before anything is written, so a refused key leaves the
 * rows as they were.
 */
#include "charcodes/KeyMap.h"

#include <algorithm>
#include <stdexcept>

#include "base/UserError.h"
#include "charcodes/OemCode.h"

namespace quillfax {

std::string duplicateKeyMessage(const std::string& key)
{
    return "A key with the name of \"" + ansiTextToUtf8(key) + "\" already exists";
}

KeyMap::KeyMap() : rows_(1) {}

void KeyMap::setCurrentRow(std::size_t index)
{
    if (index >= rows_.size()) {
        throw std::out_of_range("key map row out of range");
    }
    current_ = index;
}

std::optional<std::size_t> KeyMap::findKey(const std::string& key) const
{
    // Blank keys are never found, so several rows without a key can coexist.
    if (key.empty()) {
        return std::nullopt;
    }
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [&key](const KeyMapRow& r) { return r.key == key; });
    if (it == rows_.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(it - rows_.begin());
}

void KeyMap::checkKey(std::size_t index, const std::string& key) const
{
    if (key.find('=') != std::string::npos) {
        throw UserError(ErrorKind::InvalidKeyMap, kKeyEqualsSignError);
    }
    const auto holder = findKey(key);
    // A row may be given the key it already holds; only another row holding it is a duplicate.
    if (holder && *holder != index) {
        throw UserError(ErrorKind::InvalidKeyMap, duplicateKeyMessage(key));
    }
}

void KeyMap::setKey(std::size_t index, const std::string& key)
{
    KeyMapRow& target = rows_.at(index);
    checkKey(index, key);
    target.key = key;
}

void KeyMap::setValue(std::size_t index, const std::string& value)
{
    rows_.at(index).value = value;
}

void KeyMap::setRow(std::size_t index, const KeyMapRow& row)
{
    KeyMapRow& target = rows_.at(index);
    checkKey(index, row.key);
    target = row;
}

std::size_t KeyMap::addPairAtEnd(const std::string& key, const std::string& value)
{
    // An empty current row takes the pair where it stands, even mid-list, so callers need the
    // returned index.
    if (rows_[current_].isEmpty()) {
        setRow(current_, {key, value});
        return current_;
    }
    // No row index matches a row that does not exist yet, so any holder of
    // the key is a duplicate.
    checkKey(rows_.size(), key);
    rows_.push_back({key, value});
    return rows_.size() - 1;
}

std::optional<std::size_t> KeyMap::rowForInsertAboveCurrent() const
{
    if (rows_[current_].key.empty()) {
        return std::nullopt;
    }
    return current_;
}

std::optional<std::size_t> KeyMap::rowForAddBelowLast() const
{
    // With 3 rows, current_ must be 2 and its key filled; the result 3 is the index the new row
    // will get.
    if (current_ + 1 != rows_.size() || rows_[current_].key.empty()) {
        return std::nullopt;
    }
    return rows_.size();
}

bool KeyMap::insertRowAboveCurrent()
{
    const auto at = rowForInsertAboveCurrent();
    if (!at) {
        return false;
    }
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(*at), KeyMapRow{});
    // The number is unchanged but now names the new blank row; the former current row has moved
    // down one.
    current_ = *at;
    return true;
}

bool KeyMap::addRowBelowLast()
{
    const auto at = rowForAddBelowLast();
    if (!at) {
        return false;
    }
    rows_.emplace_back();
    current_ = *at;
    return true;
}

void KeyMap::deleteCurrentRow()
{
    if (rows_.size() == 1) {
        rows_[0] = KeyMapRow{};
        return;
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(current_));
    // Deleting row 2 of 3 moves current_ back to 1; deleting row 0 keeps 0, now the row that
    // followed.
    current_ = std::min(current_, rows_.size() - 1);
}

}  // namespace quillfax

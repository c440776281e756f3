#pragma once
// A small strict JSON reader, enough to check what quillfax-font prints:
// objects keep their members in order so that extra or misplaced keys show.
// Invalid JSON (trailing text included) throws std::runtime_error.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillfax::test {

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // The member named `key`; throws std::runtime_error when there is none.
    const JsonValue& at(const std::string& key) const;
    std::vector<std::string> keys() const;
    // The number as an integer; throws when it is not a whole number.
    std::int64_t integer() const;
};

JsonValue parseJson(std::string_view text);

}  // namespace quillfax::test

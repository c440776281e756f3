/*
 * Parses JSON text by recursive descent into a tree of JsonValue, and answers look-ups on that
 * tree. One Parser serves one text; its methods share the cursor pos_, which only moves forward.
 * parseValue chooses the form from the first character and comes back to itself through parseList
 * for nested entries. Whitespace is skipped in peek, so the code that reads text_ directly relies
 * on a peek before it. A syntax error throws with the byte position, and no partial tree is
 * returned.
 */
#include "tests/app/MiniJson.h"

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>

namespace quillfax::test {
namespace {

// Holds only a view, so the text must outlive the parser.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    JsonValue parseDocument()
    {
        JsonValue value = parseValue();
        // Not peek, which would throw at the end of the text, the very place a valid document
        // stops. For "1 2" the check below fails at position 2.
        skipSpace();
        if (pos_ != text_.size()) {
            fail("text after the value");
        }
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("invalid JSON at " + std::to_string(pos_) + ": " + what);
    }

    void skipSpace()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }

    // Skips whitespace but leaves the character it returns unread. Callers advance pos_
    // themselves.
    char peek()
    {
        skipSpace();
        if (pos_ >= text_.size()) {
            fail("unexpected end");
        }
        return text_[pos_];
    }

    void expect(char c)
    {
        if (peek() != c) {
            fail(std::string("expected '") + c + "'");
        }
        ++pos_;
    }

    // Leaves pos_ alone on a mismatch, so the next word can be tried at the same place. Near the
    // end substr returns a shorter piece, which simply compares unequal.
    bool takeWord(std::string_view word)
    {
        if (text_.substr(pos_, word.size()) != word) {
            return false;
        }
        pos_ += word.size();
        return true;
    }

    JsonValue parseValue()
    {
        const char c = peek();
        JsonValue value;
        if (c == '{') {
            value.kind = JsonValue::Kind::Object;
            parseList('{', '}', [&] { parseMember(value); });
        } else if (c == '[') {
            value.kind = JsonValue::Kind::Array;
            parseList('[', ']', [&] { value.items.push_back(parseValue()); });
        } else if (c == '"') {
            value.kind = JsonValue::Kind::String;
            value.string = parseString();
        } else if (takeWord("true")) {
            value.kind = JsonValue::Kind::Bool;
            value.boolean = true;
        } else if (takeWord("false")) {
            value.kind = JsonValue::Kind::Bool;
        } else if (takeWord("null")) {
            value.kind = JsonValue::Kind::Null;
        } else {
            // Whatever matched nothing above is tried as a number, so a stray letter is reported
            // as "expected a digit".
            value.kind = JsonValue::Kind::Number;
            value.number = parseNumber();
        }
        return value;
    }

    // The comma-separated entries of an object or array, each read by `parseEntry`.
    template <typename ParseEntry>
    void parseList(char open, char close, ParseEntry parseEntry)
    {
        expect(open);
        // The one place where the closing character may stand instead of an entry. After a comma
        // an entry must follow: "[1,]" reaches parseValue at the bracket and fails.
        if (peek() == close) {
            ++pos_;
            return;
        }
        for (;;) {
            parseEntry();
            if (peek() != ',') {
                expect(close);
                return;
            }
            ++pos_;
        }
    }

    void parseMember(JsonValue& object)
    {
        if (peek() != '"') {
            fail("expected a key");
        }
        std::string key = parseString();
        expect(':');
        // Members are appended without a look for duplicates: both stay, in text order, and at()
        // finds the first.
        object.members.emplace_back(std::move(key), parseValue());
    }

    std::string parseString()
    {
        expect('"');
        std::string result;
        for (;;) {
            if (pos_ >= text_.size()) {
                fail("unterminated string");
            }
            const char c = text_[pos_++];
            if (c == '"') {
                return result;
            }
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // UTF-8 text would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                fail("control character in a string");
            }
            if (c != '\\') {
                result += c;
                continue;
            }
            if (pos_ >= text_.size()) {
                fail("unterminated escape");
            }
            const char e = text_[pos_++];
            switch (e) {
            case '"': result += '"'; break;
            case '\\': result += '\\'; break;
            case '/': result += '/'; break;
            case 'b': result += '\b'; break;
            case 'f': result += '\f'; break;
            case 'n': result += '\n'; break;
            case 'r': result += '\r'; break;
            case 't': result += '\t'; break;
            case 'u':
                // The tool prints no \u escapes; accept them without decoding.
                if (pos_ + 4 > text_.size()) {
                    fail("short \\u escape");
                }
                pos_ += 4;
                result += '?';
                break;
            default: fail("unknown escape");
            }
        }
    }

    // Checks the JSON grammar by hand and converts afterwards, because stod alone would also take
    // forms such as hexadecimal or a leading plus.
    double parseNumber()
    {
        const std::size_t start = pos_;
        auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
                ++pos_;
            }
            if (pos_ == from) {
                fail("expected a digit");
            }
        };
        if (pos_ < text_.size() && text_[pos_] == '-') {
            ++pos_;
        }
        // A leading zero stands alone. In "01" the number ends after the 0, and the leftover 1
        // makes the caller fail.
        if (pos_ < text_.size() && text_[pos_] == '0') {
            ++pos_;
        } else {
            digits();
        }
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            digits();
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) {
                ++pos_;
            }
            digits();
        }
        return std::stod(std::string(text_.substr(start, pos_ - start)));
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

// Searches in order. The reference points into this value and lasts no longer than it; a value
// that isn't an object has no members and so throws.
const JsonValue& JsonValue::at(const std::string& key) const
{
    for (const auto& [name, value] : members) {
        if (name == key) {
            return value;
        }
    }
    throw std::runtime_error("no member \"" + key + "\"");
}

std::vector<std::string> JsonValue::keys() const
{
    std::vector<std::string> result;
    for (const auto& member : members) {
        result.push_back(member.first);
    }
    return result;
}

std::int64_t JsonValue::integer() const
{
    // Tests the value, not the spelling: 3.0 and 3e2 pass, 1.5 throws.
    if (kind != Kind::Number || std::trunc(number) != number) {
        throw std::runtime_error("not a whole number");
    }
    return static_cast<std::int64_t>(number);
}

JsonValue parseJson(std::string_view text) { return Parser(text).parseDocument(); }

}  // namespace quillfax::test

/*
 * Parses a JSON text by recursive descent into a tree of Json nodes that tests look up by key or
 * walk by index. JsonReader::parse reads one value, and value() calls itself for the elements of
 * arrays and objects, with the position at_ shared by all the helpers. The tree holds its own
 * copies of the text, so it may outlive the input.
 */
#pragma once
// A small JSON reader for tests that read back what the programs write for scripts: objects,
// arrays, strings (with their escapes), numbers kept as their text, true, false, null.
// Anything else, or text left over, throws.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.h"

namespace corklore::test {

struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  // An object's key and value. Its own type rather than a std::pair, which may not hold the
  // Json that is still being declared.
  struct Member;

  Kind kind = Kind::kNull;
  std::string text;  // a number's digits, a string's UTF-8, "true"/"false"
  std::vector<Json> items;
  std::vector<Member> members;  // in their order

  const Json& operator[](const std::string& key) const;
  bool has(const std::string& key) const;
  std::vector<std::string> keys() const;
};

struct Json::Member {
  std::string key;
  Json value;
};

// A linear search that gives a reference into this node, valid while the node lives unchanged. A
// node that is not an object has no members, so looking up a key in it throws too.
inline const Json& Json::operator[](const std::string& key) const {
  for (const auto& [k, v] : members)
    if (k == key) return v;
  throw std::out_of_range("no key " + key);
}
inline bool Json::has(const std::string& key) const {
  for (const auto& [k, v] : members)
    if (k == key) return true;
  return false;
}
inline std::vector<std::string> Json::keys() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : members) out.push_back(k);
  return out;
}

class JsonReader {
 public:
  static Json parse(std::string_view text) {
    JsonReader r(text);
    Json value = r.value();
    // Trailing blanks, such as a final newline, are skipped first so that only real leftovers
    // count as an error.
    r.blanks();
    if (r.at_ != text.size()) throw std::runtime_error("text after the JSON value at " + std::to_string(r.at_));
    return value;
  }

 private:
  explicit JsonReader(std::string_view text) : text_(text) {}

  void blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(what + " at " + std::to_string(at_));
  }
  // Skips blanks and guarantees a character at at_, which is why value() can go on to read
  // text_[at_] directly.
  char peek() {
    blanks();
    if (at_ >= text_.size()) fail("the text ends");
    return text_[at_];
  }
  void expect(char c) {
    if (peek() != c) fail(std::string("expected ") + c);
    ++at_;
  }
  // Moves on only when the whole word matches. It does not look at what follows: "truex" matches
  // "true", and the x left over makes the caller throw.
  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  Json value() {
    const char c = peek();
    Json v;
    if (c == '{') {
      v.kind = Json::Kind::kObject;
      ++at_;
      // An empty object is accepted only here, before the first key; after a comma the loop
      // demands another string, so {"a":1,} throws.
      if (peek() == '}') return ++at_, v;
      for (;;) {
        std::string key = string_text();
        // With repeated keys refused, the first match in operator[] is the only one.
        if (v.has(key)) fail("the key " + key + " twice in one object");
        expect(':');
        v.members.push_back(Json::Member{std::move(key), value()});
        if (peek() == ',') {
          ++at_;
          continue;
        }
        expect('}');
        return v;
      }
    }
    if (c == '[') {
      v.kind = Json::Kind::kArray;
      ++at_;
      if (peek() == ']') return ++at_, v;
      for (;;) {
        // After a comma a value must follow: in [1,] this call meets the ] and throws.
        v.items.push_back(value());
        if (peek() == ',') {
          ++at_;
          continue;
        }
        expect(']');
        return v;
      }
    }
    if (c == '"') {
      v.kind = Json::Kind::kString;
      v.text = string_text();
      return v;
    }
    if (word("true")) return v.kind = Json::Kind::kBool, v.text = "true", v;
    if (word("false")) return v.kind = Json::Kind::kBool, v.text = "false", v;
    // A fresh node is already kNull, so only the position has to move.
    if (word("null")) return v;
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') fail("not a JSON value");
    // Refuses 01 and -01 but lets 0, -0 and 0.5 through, since only a digit straight after the
    // zero counts.
    if (text_[at_] == '0' && at_ + 1 < text_.size() && text_[at_ + 1] >= '0' && text_[at_ + 1] <= '9')
      fail("a number with a leading zero");
    while (at_ < text_.size() && ((text_[at_] >= '0' && text_[at_] <= '9') || text_[at_] == '.' || text_[at_] == 'e' ||
                                  text_[at_] == 'E' || text_[at_] == '+' || text_[at_] == '-'))
      ++at_;
    v.kind = Json::Kind::kNumber;
    // Kept as written, without conversion: 1.50 stays "1.50", so a test can compare the exact
    // digits and nothing is rounded.
    v.text = std::string(text_.substr(start, at_ - start));
    return v;
  }

  std::string string_text() {
    expect('"');
    std::string out;
    // Reads text_ directly rather than through peek(), which would drop the blanks inside the
    // string.
    while (at_ < text_.size() && text_[at_] != '"') {
      // Unsigned, because where char is signed the bytes of a UTF-8 sequence would be negative and
      // fail the control character test below.
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c < 0x20) fail("a control character in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        ++at_;
        continue;
      }
      if (++at_ >= text_.size()) fail("the text ends");
      const char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (at_ + 4 > text_.size()) fail("a cut \\u escape");
          const char32_t cp = static_cast<char32_t>(std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16));
          at_ += 4;
          cp437::append_utf8(out, cp);
          break;
        }
        default: fail("an unknown escape");
      }
    }
    // The loop also stops at the end of the text; an unclosed string then throws here, through
    // peek().
    expect('"');
    return out;
  }

  // A view, not a copy: the input must stay alive until parse() returns.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace corklore::test

/*
 * Converts the list of purchased characters to and from a small JSON text, and describes it to the
 * registry as a list of booleans. Writing builds the text directly. Reading walks the whole
 * document with a strict recursive reader, which keeps the outermost CharactersPurchased member
 * and checks the syntax of the others while skipping them. The caller's list is replaced only
 * after the whole text has been accepted.
 */
#include "economy/buyed_characters.h"

#include <cctype>
#include <cstdint>
#include <optional>

namespace ka {

namespace {

/// Just enough of JSON to read the stored text strictly: any value can be skipped, booleans and
/// arrays of them are kept.
class JsonReader {
 public:
  // Keeps a view and not a copy, so the text must outlive the reader.
  explicit JsonReader(std::string_view text) : s_(text) {}

  // `purchased` stays empty when the member is absent, which differs from a present but empty
  // list. On failure it may already hold a list, so check the result first.
  bool Document(std::optional<std::vector<bool>>& purchased) {
    SkipWs();
    if (!Peek('{')) return Fail("the text is not a JSON object");
    if (!Object(&purchased)) return false;
    SkipWs();
    if (pos_ != s_.size()) return Fail("unexpected text after the object");
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  // Keeps the first error, so the innermost cause survives while callers return false up the
  // chain. The position is a zero-based byte offset and can lie just past the offending character.
  bool Fail(const std::string& why) {
    if (error_.empty()) error_ = why + " (at character " + std::to_string(pos_) + ")";
    return false;
  }
  void SkipWs() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      ++pos_;
  }
  bool Peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  // Whitespace is skipped even when `c` does not follow, so a failed call can still move the
  // position.
  bool Eat(char c) {
    SkipWs();
    if (!Peek(c)) return false;
    ++pos_;
    return true;
  }
  bool Literal(std::string_view word) {
    // `substr` shortens at the end of the text, so a cut-off word such as "tru" simply compares
    // unequal.
    if (s_.substr(pos_, word.size()) != word) return Fail("invalid JSON value");
    pos_ += word.size();
    return true;
  }

  // Reads a quoted string and decodes its escapes into `out`. With a null `out` the string is
  // skipped but checked just as strictly.
  bool String(std::string* out) {
    if (!Eat('"')) return Fail("a string was expected");
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '"') return true;
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
      // text would be rejected as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
      if (c == '\\') {
        if (pos_ >= s_.size()) break;
        char e = s_[pos_++];
        switch (e) {
          case '"':
          case '\\':
          case '/':
            if (out) *out += e;
            break;
          case 'b':
            if (out) *out += '\b';
            break;
          case 'f':
            if (out) *out += '\f';
            break;
          case 'n':
            if (out) *out += '\n';
            break;
          case 'r':
            if (out) *out += '\r';
            break;
          case 't':
            if (out) *out += '\t';
            break;
          case 'u': {
            // "\u0043haractersPurchased" is the same member name as "CharactersPurchased".
            uint32_t cp = 0;
            if (!Hex4(cp)) return Fail("invalid \\u escape");
            if (cp >= 0xD800 && cp < 0xDC00) {
              uint32_t low = 0;
              if (s_.substr(pos_, 2) != "\\u") return Fail("unpaired surrogate in a \\u escape");
              pos_ += 2;
              if (!Hex4(low) || low < 0xDC00 || low >= 0xE000)
                return Fail("unpaired surrogate in a \\u escape");
              // Each half carries ten bits: D83D followed by DE00 gives 0x10000 + (0x3D << 10) +
              // 0x200 = 0x1F600.
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else if (cp >= 0xDC00 && cp < 0xE000) {
              return Fail("unpaired surrogate in a \\u escape");
            }
            if (out) AppendUtf8(*out, cp);
            break;
          }
          default:
            return Fail("invalid escape in a string");
        }
      } else if (out) {
        *out += c;
      }
    }
    return Fail("unterminated string");
  }

  // Reads exactly four hex digits; on failure the position stays at the character that did not
  // fit.
  bool Hex4(uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i, ++pos_) {
      if (pos_ >= s_.size()) return false;
      const char c = s_[pos_];
      uint32_t d;
      if (c >= '0' && c <= '9')
        d = static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        d = static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        d = static_cast<uint32_t>(c - 'A' + 10);
      else
        return false;
      // The digits 0043 give 4 * 16 + 3 = 67, the letter C.
      out = out * 16 + d;
    }
    return true;
  }

  // Appends one code point as one to four bytes; 0xE9, for example, becomes C3 A9. The caller has
  // already rejected lone surrogates, and a joined pair reaches at most 0x10FFFF, so four bytes
  // are enough.
  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Checks a number's syntax and steps over it without computing its value. `Value` also sends any
  // unknown first character here, which then fails as an invalid number.
  bool Number() {
    size_t start = pos_;
    if (Peek('-')) ++pos_;
    // A leading zero must stand alone: for "012" the reader stops after the 0, and the caller then
    // fails on the 1.
    if (Peek('0')) {
      ++pos_;
    } else {
      if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_])))
        return Fail("invalid number");
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    if (Peek('.')) {
      ++pos_;
      if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_])))
        return Fail("invalid number");
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    if (Peek('e') || Peek('E')) {
      ++pos_;
      if (Peek('+') || Peek('-')) ++pos_;
      if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_])))
        return Fail("invalid number");
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    return pos_ > start;
  }

  /// Any value; when `bools` is given the value must be an array of booleans, stored there.
  bool Value(std::vector<bool>* bools, int depth) {
    // Each nested list or object adds call frames, so this limit keeps deeply nested text from
    // exhausting the stack.
    if (depth > 64) return Fail("nesting too deep");
    SkipWs();
    if (pos_ >= s_.size()) return Fail("a value was expected");
    char c = s_[pos_];
    if (bools && c != '[') return Fail("\"CharactersPurchased\" is not a list");
    switch (c) {
      case '{':
        return Object(nullptr, depth + 1);
      case '[':
        return Array(bools, depth + 1);
      case '"':
        return String(nullptr);
      case 't':
        return Literal("true");
      case 'f':
        return Literal("false");
      case 'n':
        return Literal("null");
      default:
        return Number();
    }
  }

  // The caller has already seen the opening bracket. Elements gather in a local list, so `bools`
  // changes only once the closing bracket is found.
  bool Array(std::vector<bool>* bools, int depth) {
    ++pos_;  // '['
    std::vector<bool> out;
    // An empty list is accepted only here; after a comma another element is required, so "[true,]"
    // fails.
    if (Eat(']')) {
      if (bools) *bools = std::move(out);
      return true;
    }
    for (;;) {
      SkipWs();
      if (bools) {
        // Only the prefix is compared; in "truex" the x is caught by the check for a comma or
        // bracket below.
        if (s_.substr(pos_, 4) == "true") {
          out.push_back(true);
          pos_ += 4;
        } else if (s_.substr(pos_, 5) == "false") {
          out.push_back(false);
          pos_ += 5;
        } else {
          return Fail("\"CharactersPurchased\" holds something other than true or false");
        }
      } else if (!Value(nullptr, depth)) {
        return false;
      }
      if (Eat(']')) break;
      if (!Eat(',')) return Fail("',' or ']' expected in a list");
    }
    if (bools) *bools = std::move(out);
    return true;
  }

  // Only the outermost call passes `purchased`. Nested objects get null, so a member of the same
  // name deeper down is skipped like any other.
  bool Object(std::optional<std::vector<bool>>* purchased, int depth = 0) {
    ++pos_;  // '{'
    if (Eat('}')) return true;
    for (;;) {
      SkipWs();
      std::string name;
      if (!String(&name)) return false;
      if (!Eat(':')) return Fail("':' expected after a member name");
      if (purchased && name == "CharactersPurchased") {
        std::vector<bool> list;
        if (!Value(&list, depth)) return false;
        *purchased = std::move(list);  // a repeated member: the last one wins
      } else if (!Value(nullptr, depth)) {
        return false;
      }
      if (Eat('}')) return true;
      if (!Eat(',')) return Fail("',' or '}' expected in an object");
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

// A list of true and false gives {"CharactersPurchased":[true,false]}; an empty list gives empty
// brackets.
std::string BuyedCharacters::ToJson(const std::vector<bool>& list) {
  std::string out = "{\"CharactersPurchased\":[";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    out += list[i] ? "true" : "false";
  }
  out += "]}";
  return out;
}

// Text without the member succeeds and leaves `list` unchanged, so the caller's defaults stay.
// `error` is optional and is written only on failure.
bool BuyedCharacters::FromJson(std::string_view text, std::vector<bool>& list, std::string* error) {
  JsonReader reader(text);
  std::optional<std::vector<bool>> purchased;
  if (!reader.Document(purchased)) {
    if (error) *error = reader.error();
    return false;
  }
  if (purchased) list = std::move(*purchased);
  return true;
}

std::string BuyedCharacters::ToJson() const {
  return ToJson(CharactersPurchased);
}

bool BuyedCharacters::FromJson(std::string_view text, std::string* error) {
  return FromJson(text, CharactersPurchased, error);
}

void BuyedCharacters::Reflect(TypeBuilder<BuyedCharacters>& t) {
  // The registry's list fields read elements by reference, which std::vector<bool> cannot give,
  // so this one field is described by hand.
  TypeInfo base;
  FieldInfo f;
  f.name = "CharactersPurchased";
  f.kind = FieldKind::List;
  f.element = FieldKind::Bool;
  // Values are collected aside first, so one element of the wrong kind rejects the whole list and
  // leaves the component as it was.
  f.set = [](Component& c, const FieldValue& v) {
    if (v.kind != FieldKind::List) return false;
    std::vector<bool> out;
    for (const FieldValue& e : v.list) {
      if (e.kind != FieldKind::Bool) return false;
      out.push_back(e.b);
    }
    // The cast is unchecked: this setter must be given a BuyedCharacters component.
    static_cast<BuyedCharacters&>(c).CharactersPurchased = std::move(out);
    return true;
  };
  f.get = [](const Component& c) {
    FieldValue v;
    v.kind = FieldKind::List;
    for (bool b : static_cast<const BuyedCharacters&>(c).CharactersPurchased)
      v.list.push_back(FieldValue::Bool(b));
    return v;
  };
  base.fields.push_back(std::move(f));
  t.Inherit(base);
}

}  // namespace ka

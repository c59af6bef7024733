#include "platform/data/json_file.h"

#include <cmath>
#include <limits>

namespace ka::json_file {

namespace {

using Json = nlohmann::json;

/// A first pass that only counts nesting: the library's parser is iterative, but building the
/// value and everything done with it later recurses once per level.
class DepthCheck : public nlohmann::json_sax<Json> {
 public:
  std::string error;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return Leave(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& e) override {
    std::string msg = e.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." → the part after
    // the library's tag.
    if (size_t cut = msg.find("] "); cut != std::string::npos) msg = msg.substr(cut + 2);
    if (msg.size() > 200) msg = EchoText(msg, 200);
    error =
        (e.id == 406 ? "not valid JSON: number out of range: " : "not valid JSON: syntax error: ") +
        msg;
    if (msg.find("byte") == std::string::npos && msg.find("line") == std::string::npos)
      error += " (at byte " + std::to_string(position) + ")";
    return false;
  }

 private:
  bool Enter() {
    if (++depth_ <= kMaxDepth) return true;
    error = "arrays and objects nest deeper than " + std::to_string(kMaxDepth) + " levels";
    return false;
  }
  bool Leave() {
    --depth_;
    return true;
  }
  int depth_ = 0;
};

void EscapeInto(std::string& out, unsigned char c) {
  static const char* kHex = "0123456789abcdef";
  if (c == '\n') {
    out += "\\n";
  } else if (c == '\t') {
    out += "\\t";
  } else if (c == '\r') {
    out += "\\r";
  } else if (c < 0x20 || c >= 0x7f) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  } else {
    out += static_cast<char>(c);
  }
}

}  // namespace

bool Parse(std::string_view text, Json& out, std::string& error) {
  out = nullptr;
  DepthCheck check;
  if (!Json::sax_parse(text, &check) || !check.error.empty()) {
    error = check.error.empty() ? "not valid JSON" : check.error;
    return false;
  }
  // The text has passed every check the parser makes, so this cannot fail or throw; stay
  // defensive all the same.
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  out = std::move(parsed);
  return true;
}

/// Length of the well-formed UTF-8 sequence of two to four bytes at `i`, or 0.
size_t Utf8Length(std::string_view t, size_t i) {
  const auto c = static_cast<unsigned char>(t[i]);
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (c >= 0xF5 || n == 0 || i + n > t.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

std::string EchoText(std::string_view text, size_t max) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (out.size() >= max) {
      out += "... (" + std::to_string(text.size()) + " bytes)";
      return out;
    }
    // Names in other scripts stay readable; broken sequences and control bytes are escaped.
    if (size_t n = static_cast<unsigned char>(text[i]) >= 0x80 ? Utf8Length(text, i) : 0) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    EscapeInto(out, static_cast<unsigned char>(text[i]));
    ++i;
  }
  return out;
}

std::string TidyLine(std::string_view line) {
  return EchoText(line, 400);
}

std::string Echo(const Json& value, size_t max) {
  // Strings and containers can be huge; the depth of any parsed value is bounded by Parse.
  if (value.is_string()) return "\"" + EchoText(value.get_ref<const std::string&>(), max) + "\"";
  if (value.is_object() && value.size() > 8)
    return "an object of " + std::to_string(value.size()) + " members";
  if (value.is_array() && value.size() > 16)
    return "a list of " + std::to_string(value.size()) + " values";
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return EchoText(text, max);
}

bool ToFloat(const Json& value, float& out) {
  if (!value.is_number()) return false;
  const double d = value.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

std::string UnknownKey(const Json& object, std::initializer_list<std::string_view> known) {
  if (!object.is_object()) return {};
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool found = false;
    for (std::string_view k : known) found = found || it.key() == k;
    if (!found) return it.key();
  }
  return {};
}

}  // namespace ka::json_file

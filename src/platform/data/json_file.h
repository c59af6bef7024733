#pragma once
// Reading the game's JSON data files safely: every loader parses through here, so that no data
// file, however damaged, reaches a recursive walk of the JSON library (copy, dump, destruction)
// nested deeper than the game's own files ever are, and no number outside the double range
// escapes as an exception.
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ka::json_file {

/// Arrays and objects nested deeper than this are refused (the shipped files stay under 20).
inline constexpr int kMaxDepth = 100;

/// Parses `text`. On failure `error` says what is wrong and where in the text (the caller adds
/// the file name); `out` is left null.
[[nodiscard]] bool Parse(std::string_view text, nlohmann::json& out, std::string& error);

/// A value for an error line: JSON text cut to about `max` characters with "..." and any byte
/// outside printable ASCII escaped, so a message never carries a megabyte or binary into the log.
std::string Echo(const nlohmann::json& value, size_t max = 60);
/// The same for raw text (keys, names, words of a script). Well-formed UTF-8 is kept.
std::string EchoText(std::string_view text, size_t max = 60);
/// A whole error line made safe for the log: at most about 400 characters, escaped as above.
std::string TidyLine(std::string_view line);

/// A 32-bit float from a JSON number; false when it is not a number or does not fit a float
/// (so 1e39 is refused instead of becoming infinity).
[[nodiscard]] bool ToFloat(const nlohmann::json& value, float& out);

/// The first key of `object` that is not in `known`, or "" when every key is known.
std::string UnknownKey(const nlohmann::json& object, std::initializer_list<std::string_view> known);

}  // namespace ka::json_file

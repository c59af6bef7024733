/*
 * Reads a whole regular file into a string, checking its type and size before opening it and
 * giving a short reason on refusal.
 */
#include "platform/core/text_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace ka {

std::optional<std::string> ReadTextFile(const std::string& path) {
  std::string why;
  return ReadTextFile(path, why);
}

std::optional<std::string> ReadTextFile(const std::string& path, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) {
    why = "does not exist";
    return std::nullopt;
  }
  if (fs::is_directory(st)) {
    why = "is a directory, not a file";
    return std::nullopt;
  }
  if (!fs::is_regular_file(st)) {
    why = "is not a regular file";
    return std::nullopt;
  }
  std::uintmax_t size = fs::file_size(path, ec);
  // Only a known size is checked, so a failed size query does not refuse the file.
  if (!ec && size > kMaxTextFileBytes) {
    why = "is larger than " + std::to_string(kMaxTextFileBytes >> 20) + " MB";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot be opened";
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file sets failbit on ss and leaves in without badbit, so the result is an empty
  // string, not a failure.
  if (in.bad()) {
    why = "cannot be read";
    return std::nullopt;
  }
  return ss.str();
}

}  // namespace ka

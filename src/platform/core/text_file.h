#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace ka {

/// Data files larger than this are refused rather than read (the game's own stay under 1 MB).
inline constexpr std::uintmax_t kMaxTextFileBytes = 64u << 20;

/// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path);
/// The same; on failure `why` says what is wrong ("is a directory", "does not exist", ...). Only
/// regular files are read, so a directory, a pipe or a device in place of a data file is an error
/// instead of an exception, a hang or an endless read.
std::optional<std::string> ReadTextFile(const std::string& path, std::string& why);

}  // namespace ka

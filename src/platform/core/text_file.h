#pragma once
#include <optional>
#include <string>

namespace ka {

/// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path);

}  // namespace ka

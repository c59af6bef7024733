#include "platform/core/log.h"

#include <iostream>

namespace ka {

Log::~Log() {
  if (file_) std::fclose(file_);
}

void Log::Write(std::string_view line) {
  if (echo_) {
    std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
    std::cerr.put('\n');
  }
  if (file_) {
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
  }
  if (capture_) captured_.emplace_back(line);
}

bool Log::OpenFile(const std::string& path) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "a");
  if (!file_) {
    Write("Cannot open the log file " + path);
    return false;
  }
  return true;
}

bool Log::Contains(std::string_view text) const {
  for (auto& l : captured_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace ka

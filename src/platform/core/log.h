#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace ka {

/// The engine log: plain lines without levels, to standard error and, once opened, a log file.
class Log {
 public:
  Log() = default;
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void Write(std::string_view line);
  /// Appends every later line to `path` too; returns false (and says so) if it cannot be opened.
  bool OpenFile(const std::string& path);
  void SetEchoToStderr(bool echo) { echo_ = echo; }
  /// Keeps the latest lines in memory for tests and the debug overlay.
  void SetCapture(bool capture) { capture_ = capture; }
  const std::vector<std::string>& captured() const { return captured_; }
  void ClearCaptured() { captured_.clear(); }
  bool Contains(std::string_view text) const;

 private:
  std::FILE* file_ = nullptr;
  bool echo_ = true;
  bool capture_ = false;
  std::vector<std::string> captured_;
};

}  // namespace ka

#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace ka {

/// The engine log: plain lines without levels, to standard error and, once opened, a log file.
/// Lines in the file carry the local time they were written; standard error and the captured
/// lines stay plain.
class Log {
 public:
  Log() = default;
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void Write(std::string_view line);
  /// Writes every later line to `path` too, starting the file afresh; the previous run's file is
  /// kept as `path` + ".1" (one generation, so the log never grows without end). Returns false
  /// (and says so) if it cannot be opened.
  bool OpenFile(const std::string& path);
  const std::string& filePath() const { return path_; }
  void SetEchoToStderr(bool echo) { echo_ = echo; }
  bool echoToStderr() const { return echo_; }
  /// Keeps the latest lines in memory for tests and the debug overlay.
  void SetCapture(bool capture) { capture_ = capture; }
  const std::vector<std::string>& captured() const { return captured_; }
  void ClearCaptured() { captured_.clear(); }
  bool Contains(std::string_view text) const;

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  bool echo_ = true;
  bool capture_ = false;
  std::vector<std::string> captured_;
};

/// Where the log lives when no data folder is given: $XDG_STATE_HOME/knockabout, else
/// ~/.local/state/knockabout.
std::string DefaultLogDir();

/// "2026-12-30 05:41:07.250": the local time stamp the log file's lines start with.
std::string LogTimeStamp();

}  // namespace ka

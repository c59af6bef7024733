/*
 * Sends each line to up to three places, standard error, a file and a list in memory, each with
 * its own switch. OpenFile moves the previous file aside before it starts a new one.
 */
#include "platform/core/log.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "platform/core/user_dirs.h"

namespace ka {

namespace fs = std::filesystem;

Log::~Log() {
  if (file_) std::fclose(file_);
}

std::string LogTimeStamp() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  // The calendar time below has whole seconds only, so the milliseconds are taken from the same
  // clock reading.
  auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(ms));
  return buf;
}

void Log::Write(std::string_view line) {
  if (echo_) {
    std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
    std::cerr.put('\n');
  }
  if (file_) {
    std::string stamp = LogTimeStamp();
    std::fwrite(stamp.data(), 1, stamp.size(), file_);
    std::fputc(' ', file_);
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    // Flushed per line, so the last lines are not left in the buffer if the program crashes.
    std::fflush(file_);
  }
  if (capture_) captured_.emplace_back(line);
}

bool Log::OpenFile(const std::string& path) {
  // The old file is closed and path_ emptied first, so after a failure filePath() is empty.
  if (file_) std::fclose(file_);
  file_ = nullptr;
  path_.clear();
  std::error_code ec;
  if (fs::exists(path, ec)) {
    // Only the run before this one is kept.
    fs::rename(path, path + ".1", ec);
    // If the old file cannot be renamed it is deleted instead.
    if (ec) fs::remove(path, ec);
  }
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    // file_ is null here, so this reaches only standard error and the captured lines.
    Write("Cannot open the log file " + path);
    return false;
  }
  path_ = path;
  return true;
}

bool Log::Contains(std::string_view text) const {
  for (auto& l : captured_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

std::string DefaultLogDir() {
  std::string dir = UserDir("XDG_STATE_HOME", ".local/state");
  return dir.empty() ? (fs::current_path() / "knockabout-state").string() : dir;
}

}  // namespace ka

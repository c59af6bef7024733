/*
 * Picks the game's folder for one kind of user file from the environment, falling back to the
 * password entry.
 */
#include "platform/core/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace ka {

std::string UserDir(const char* xdgVariable, const char* homeRelative) {
  namespace fs = std::filesystem;
  if (const char* xdg = std::getenv(xdgVariable); xdg && xdg[0] == '/')
    return (fs::path(xdg) / "knockabout").string();
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0]) {
    home = h;
  } else {
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, hence the test of found; pw_dir points
    // into buf and is copied.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && pw.pw_dir)
      home = pw.pw_dir;
  }
  if (home.empty()) return "";
  return (fs::path(home) / homeRelative / "knockabout").string();
}

}  // namespace ka

#pragma once
// Where the game keeps the user's files, by the XDG base-directory rules: saves, settings, the
// log and the bindings override each live in their own kind of folder.
#include <string>

namespace ka {

/// `$xdgVariable/knockabout` when the variable holds an absolute path (the rules ignore a relative
/// one), else `<home>/<homeRelative>/knockabout` with the home from HOME or the password entry;
/// "" when there is no home at all.
std::string UserDir(const char* xdgVariable, const char* homeRelative);

}  // namespace ka

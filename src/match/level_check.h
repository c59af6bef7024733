#pragma once
// The level checker: what the match code relies on in a level scene and never tests while it
// runs (counts of spawn points and fighters, the objects looked up by name or tag, the match
// manager's screens and music, the countdown that releases the fighters). Used by
// tools/check_levels.cpp and the tests.
#include <string>
#include <vector>

namespace ka {

class World;

/// Fighters taking part on a fresh install, whatever a level's own count.
inline constexpr int kFreshInstallFighters = 4;

/// Whether `name` is a level scene ("Game", "Game (2)", ...).
bool IsLevelSceneName(const std::string& name);

/// Loads scene `name` into `world` and checks it. Every problem is one line
/// "<scene>: <object path>: <Component>.<field>: what is wrong"; none means the level is sound.
/// A scene that does not load gives the loader's own message (file, object, component, field).
std::vector<std::string> CheckLevel(World& world, const std::string& name);

/// The same for scene text (a level not yet written to a file).
std::vector<std::string> CheckLevelText(World& world, const std::string& text,
                                        const std::string& name);

/// The same checks on the scene already loaded in `world`, before its first frame.
std::vector<std::string> CheckLoadedLevel(World& world, const std::string& name);

}  // namespace ka

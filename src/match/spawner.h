#pragma once
// Places the fighters of a level on shuffled spawn points at the start, activates the ones taking
// part, and carries out every respawn: hide the fighter, move it above a random spawn point, bring
// it back with a portal effect, with the follow camera's damping off meanwhile.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ka {

template <class T>
class TypeBuilder;
class Player;
class FollowCameraRig;

class Spawner : public Component {
 public:
  bool SpawnOnStart = true;
  /// The level's spawn points (position and rotation); shuffled in place at start.
  std::vector<Ref<SceneObject>> SpawnPoint;
  /// The human fighter's object: target of the respawn key.
  Ref<SceneObject> Player;
  /// How many fighters take part: the first entries of `Characters`.
  int CharactersOnlevel = 3;
  /// Every fighter the spawner manages, human and AI.
  std::vector<Ref<ka::Player>> Characters;
  /// Spawned on a fighter when its respawn ends.
  Ref<SceneObject> PortalEffect;
  Ref<FollowCameraRig> VirtualCamera;
  /// The follow camera's body damping (x, y, z) as found at start; restored after each respawn.
  std::vector<float> CameraDamping{0, 0, 0};

  void Start() override;
  void Update() override;

  void SpawnCharacters();
  void CameraDampingtake();
  /// Starts the respawn of `Character` (a fighter object).
  void Spawn(SceneObject* Character);
  /// Whether a respawn of `Character` is under way.
  bool IsRespawning(const SceneObject* Character) const;

  /// How many fighters take part: `CharactersOnlevel`, at most the size of `Characters`.
  int TakingPart() const;

  static void Reflect(TypeBuilder<Spawner>& t);

 private:
  void ShuffleSpawners(std::vector<Ref<SceneObject>>& array);
  Routine CharacterSetActive();
  Routine SpawnDelay(Ref<SceneObject> Character);
  void SetCameraDamping(float x, float y, float z);
  /// Logs once per spawner that the level has no spawn points.
  void NoPoints();

  std::vector<Ref<SceneObject>> respawning_;
  bool noPointsLogged_ = false;
};

}  // namespace ka

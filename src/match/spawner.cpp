#include "match/spawner.h"

#include <algorithm>
#include <utility>

#include "camera/for_cam_rotate.h"
#include "economy/saved_keys.h"
#include "fighters/player.h"
#include "locomotion/third_person_controller.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/input/input_system.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/physics_body.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/follow_camera_rig.h"

namespace ka {

namespace {

/// Dead, or lying as a ragdoll: from the knock-out until the fighter stands up, the ragdoll's bones
/// are physical, while `Ragdolled` itself only comes half a second later.
bool IsKnockedOut(ka::Player& p) {
  if (p.Dead || p.Ragdolled) return true;
  PhysicsBody* body = p.BodyBone();
  return body && !body->isKinematic();
}

}  // namespace

void Spawner::Start() {
  ShuffleSpawners(SpawnPoint);
  // Until a first match is finished every level plays four fighters, whatever the designer set.
  if (!world().ensureSystem<PrefsStore>().HasKey(keys::kLevelProgres)) CharactersOnlevel = 4;
  CameraDampingtake();
  if (SpawnOnStart) SpawnCharacters();
  StartRoutine(CharacterSetActive());
}

void Spawner::Update() {
  auto* input = world().system<InputSystem>();
  if (!input || !input->GetKeyDown(Key::R) || !Player) return;
  // Respawning a knocked-out fighter would cut across its own respawn and leave it a ragdoll for
  // good; a second press during a respawn would start another.
  if (auto* p = Player->GetComponent<ka::Player>())
    if (IsKnockedOut(*p)) return;
  if (IsRespawning(Player.get())) return;
  Spawn(Player.get());
}

int Spawner::TakingPart() const {
  return std::clamp(CharactersOnlevel, 0, static_cast<int>(Characters.size()));
}

void Spawner::ShuffleSpawners(std::vector<Ref<SceneObject>>& array) {
  Random& random = world().random();
  for (int i = static_cast<int>(array.size()) - 1; i >= 1; --i) {
    const int j = random.Range(0, i);
    std::swap(array[static_cast<size_t>(i)], array[static_cast<size_t>(j)]);
  }
}

void Spawner::CameraDampingtake() {
  VirtualCamera = world().FindComponent<FollowCameraRig>(true);
  if (CameraDamping.size() < 3) CameraDamping.resize(3, 0.0f);
  if (!VirtualCamera) return;
  CameraDamping[0] = VirtualCamera->BodyDamping.x;
  CameraDamping[1] = VirtualCamera->BodyDamping.y;
  CameraDamping[2] = VirtualCamera->BodyDamping.z;
}

void Spawner::NoPoints() {
  if (noPointsLogged_) return;
  noPointsLogged_ = true;
  Log("Spawner: the level has no spawn points; fighters stay where they are");
}

void Spawner::SpawnCharacters() {
  for (auto& c : Characters)
    if (c) c->object().SetActive(false);
  const int count = TakingPart();
  const int points = static_cast<int>(SpawnPoint.size());
  if (count > 0 && points == 0) NoPoints();
  for (int i = 0; i < count && points > 0; ++i) {
    auto& fighter = Characters[static_cast<size_t>(i)];
    // More fighters than points: the extra ones share points from the start of the list.
    auto& point = SpawnPoint[static_cast<size_t>(i % points)];
    if (!fighter || !point) continue;
    fighter->object().SetPositionAndRotation(point->position(), point->rotation());
  }
}

Routine Spawner::CharacterSetActive() {
  co_await Wait(0.01f);
  const int count = TakingPart();
  for (int i = 0; i < count; ++i)
    if (auto& c = Characters[static_cast<size_t>(i)]) c->object().SetActive(true);
}

void Spawner::Spawn(SceneObject* Character) {
  if (!Character) return;
  StartRoutine(SpawnDelay(Character));
}

bool Spawner::IsRespawning(const SceneObject* Character) const {
  return Character && std::any_of(respawning_.begin(), respawning_.end(),
                                  [&](const Ref<SceneObject>& r) { return r.get() == Character; });
}

void Spawner::SetCameraDamping(float x, float y, float z) {
  if (VirtualCamera) VirtualCamera->BodyDamping = Vec3{x, y, z};
}

Routine Spawner::SpawnDelay(Ref<SceneObject> Character) {
  respawning_.push_back(Character);
  SetCameraDamping(0, 0, 0);
  const int points = static_cast<int>(SpawnPoint.size());
  const int a = points > 0 ? world().random().RangeExclusive(0, points) : -1;
  if (a < 0) NoPoints();
  if (Character) {
    Character->SetActive(false);
    // The fighter shows for one frame in mid-air while it drops in: a blow then would stop it
    // (a hit reaction switches the brain and movement off) with the clip that gives them back cut
    // short by the next switch-off, leaving it frozen for the rest of the match. It cannot be
    // hurt until it has landed in the level again.
    if (auto* fighter = Character->GetComponent<ka::Player>()) fighter->IFrames = true;
    auto* controller = Character->GetComponent<ThirdPersonController>();
    if (controller) controller->setEnabled(false);
    if (a >= 0)
      if (auto& point = SpawnPoint[static_cast<size_t>(a)])
        Character->setPosition(point->position() + Vec3{0, 3.0f, 0});
    if (auto* rotate = Character->GetComponent<ForCamRotate>()) {
      rotate->_RotatingY = -Character->eulerAngles().y;
      rotate->_RotatingX = 15;
    }
  }
  co_await Wait(0.1f);
  if (Character) Character->SetActive(true);
  co_await Wait(0.001f);
  if (Character) Character->SetActive(false);
  co_await Wait(1.0f);
  if (Character) {
    if (auto* controller = Character->GetComponent<ThirdPersonController>())
      controller->setEnabled(true);
    if (auto* fighter = Character->GetComponent<ka::Player>()) fighter->IFrames = false;
    if (PortalEffect) world().Instantiate(*PortalEffect, Character.get());
    Character->SetActive(true);
    // The agent owns an AI fighter's position: put it back on the mesh below the drop point.
    if (auto* agent = Character->GetComponent<NavAgent>())
      if (agent->isActiveAndEnabled()) agent->Warp(Character->position());
  }
  SetCameraDamping(CameraDamping[0], CameraDamping[1], CameraDamping[2]);
  std::erase_if(respawning_, [&](const Ref<SceneObject>& r) { return !r || r == Character; });
}

void Spawner::Reflect(TypeBuilder<Spawner>& t) {
  using S = Spawner;
  t.Field("SpawnOnStart", &S::SpawnOnStart)
      .Field("SpawnPoint", &S::SpawnPoint)
      .Field("Player", &S::Player)
      .Field("CharactersOnlevel", &S::CharactersOnlevel)
      .Field("Characters", &S::Characters)
      .Field("PortalEffect", &S::PortalEffect)
      .Field("CameraDamping", &S::CameraDamping)
      // Found when the spawner starts.
      .Field("VirtualCamera", &S::VirtualCamera);
  t.Op("SpawnCharacters", &S::SpawnCharacters).Op("CameraDampingtake", &S::CameraDampingtake);
}

}  // namespace ka

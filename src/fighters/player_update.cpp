// The fighter's frame work: stamina regeneration, the displays, the human's bindings (mouse,
// keys, gamepad), the hold timer that turns a held attack into a heavy attack, the forward glide of
// rolls and jump kicks, the stand-up watch, the camera follow point, the fighter's own trigger
// contacts (medkits, a grabbable object leaving an AI's reach), and, for the human in keyboard
// mode, the pause on focus loss and the capture of the mouse while playing.
#include <string_view>

#include "ai/ai_character_control.h"
#include "fighters/player.h"
#include "fighters/ragdoll.h"
#include "hazards/items.h"
#include "match/game_manager.h"
#include "platform/anim/animation_graph.h"
#include "platform/core/world.h"
#include "platform/input/input_system.h"
#include "platform/input/player_input.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/ui/ui_system.h"

namespace ka {

namespace {

constexpr float kHeavyAtackHold = 0.5f;

/// Edges and state of the bindings of one action, as the frame update reads them.
struct ActionInput {
  bool down = false, held = false, up = false;
  void Add(bool d, bool h, bool u) {
    down = down || d;
    held = held || h;
    up = up || u;
  }
};

const InputBindings::Action* FindAction(const InputBindings& b, std::string_view name) {
  auto it = b.actions.find(name);
  return it == b.actions.end() ? nullptr : &it->second;
}

/// The mouse buttons (only while the pointer is off the UI), gamepad buttons and triggers of an
/// action; with `keys` also its keyboard keys.
ActionInput ReadAction(const InputSystem& in, const InputBindings::Action* a, bool pointerFree,
                       bool keys) {
  ActionInput r;
  if (!a) return r;
  if (pointerFree)
    for (int m : a->mouseButtons)
      r.Add(in.GetMouseButtonDown(m), in.GetMouseButton(m), in.GetMouseButtonUp(m));
  for (GamepadButton g : a->buttons)
    r.Add(in.GetGamepadButtonDown(g), in.GetGamepadButton(g), in.GetGamepadButtonUp(g));
  for (GamepadAxis t : a->triggers) r.Add(false, in.GetGamepadAxis(t) > 0.5f, false);
  if (keys)
    for (Key k : a->keys) r.Add(in.GetKeyDown(k), in.GetKey(k), in.GetKeyUp(k));
  return r;
}

bool AnyKeyDown(const InputSystem& in, const InputBindings::Action* a) {
  if (!a) return false;
  for (Key k : a->keys)
    if (in.GetKeyDown(k)) return true;
  return false;
}

}  // namespace

void Player::Update() {
  World& w = world();
  InputSystem* in = Controlable ? &w.ensureSystem<InputSystem>() : nullptr;

  if (IsStaminaRegen) StaminaRegen();
  HpBarUpd();
  StaminaBarUpd();
  LivesBarUpd();

  if (in && PcControls) {
    if (!GameManager::Paused) PointerBindings(*in);
  } else if (CharacterUI) {
    if (Ragdoll* bone = BodyBoneMarker())
      CharacterUI->setPosition(bone->object().position() + Vec3{0, 1.4f, 0});
  }

  if (in && !PcControls) HeavyAtackTimerRunning();

  if (in) {
    const InputBindings& b = in->bindings();
    if (AnyKeyDown(*in, FindAction(b, "Dodge"))) Dodge();
    if (AnyKeyDown(*in, FindAction(b, "Grab"))) Grab();
  }

  if (MoveForward && m_controller) {
    const float speed = DistanceMode == 0   ? DodgeDistance
                        : DistanceMode == 1 ? KickJumpDistance
                                            : 0;
    m_controller->Move(object().forward() * (speed * w.time().deltaTime));
  }

  StandUpWatch();

  if (m_Animator && m_Animator->IsState(1, "DodgeRoll")) {
    MoveForward = true;
    CantMove();
  }

  if (in) {
    PauseControls(*in);
    CursorCapture(*in);
  }
}

void Player::PointerBindings(InputSystem& in) {
  const InputBindings& b = in.bindings();
  // A captured cursor is hidden and cannot point at a screen; a free one over a UI element
  // clicks that element, not the fighter.
  const UiSystem* ui = world().system<UiSystem>();
  const bool pointerFree = in.cursorLocked() || !ui || !ui->IsPointerOverUi();

  const ActionInput attack = ReadAction(in, FindAction(b, "Attack"), pointerFree, true);
  if (attack.up) {
    Punch();
    HeavyAtackTimerReset();
  }
  if (attack.down) HeavyAtackTimerStart();
  if (attack.held) HeavyAtackTimerRunning();

  // The keys of the dodge and the grab act in step 5, in every mode and also while paused.
  if (ReadAction(in, FindAction(b, "Dodge"), true, false).down) Dodge();
  if (ReadAction(in, FindAction(b, "Grab"), true, false).down) Grab();
}

void Player::PauseControls(InputSystem& in) {
  if (!gameManager) return;
  // The match manager answers the pause key itself; the gamepad's pause button is the same key.
  const InputBindings::Action* pause = FindAction(in.bindings(), "Pause");
  if (ReadAction(in, pause, false, false).down) {
    if (GameManager::Paused)
      gameManager->ResumeGame();
    else
      gameManager->PauseGame();
  }
  if (in.focusLost() && !GameManager::Paused) gameManager->PauseGame();
}

void Player::CursorCapture(InputSystem& in) {
  // In touch mode the cursor presses the on-screen controls; outside a match (the menu's display
  // fighter is the player's too) it works the screens: never captured there.
  if (!PcControls) return;
  const bool result =
      gameManager && gameManager->WinLoseScreen && gameManager->WinLoseScreen->activeInHierarchy();
  // A focus loss has paused the match already (PauseControls), so it frees the cursor too.
  const bool capture = gameManager && !GameManager::Paused && !result;
  // Written on changes only: the match manager frees the cursor itself on its screens.
  if (capture == cursorCaptured_) return;
  cursorCaptured_ = capture;
  in.setCursorLocked(capture);
  in.setCursorVisible(!capture);
}

void Player::OnDestroy() {
  // Leaving the level (or the fighter removed) gives the cursor back to the next scene.
  if (!cursorCaptured_) return;
  if (auto* in = world().system<InputSystem>()) {
    in->setCursorLocked(false);
    in->setCursorVisible(true);
  }
  cursorCaptured_ = false;
}

void Player::FixedUpdate() {
  if (CameraRoot && CamTarget)
    CameraRoot->setPosition(CamTarget->position() + Vec3{0, cameraHeight, 0});
}

void Player::HeavyAtackTimerRunning() {
  if (!HeavyAtackTimerRun) return;
  HeavyAtackTimer += world().time().deltaTime;
  if (HeavyAtackTimer < kHeavyAtackHold) return;
  const float speed = m_Animator ? m_Animator->GetFloat("Speed") : 0.0f;
  if (speed < NormalSpeed - 1)
    Uppercut();
  else
    KickJump();
  HeavyAtackTimerReset();
}

void Player::HeavyAtackTimerStart() {
  HeavyAtackTimerRun = true;
}

void Player::HeavyAtackTimerReset() {
  HeavyAtackTimer = 0;
  HeavyAtackTimerRun = false;
}

void Player::OnTriggerEnter(Collider& other) {
  SceneObject& o = other.object();
  if (!o.CompareTag("Medkit")) return;
  // A medkit already taken (its collider went off at the first take, but a second contact of
  // the same physics step still arrives) heals nobody.
  auto* kit = o.GetComponent<Items>();
  if (!kit || !kit->TakeItem()) return;
  TakeMedkit();
  if (!Controlable && m_AiCharacterControl) m_AiCharacterControl->ChooseTargetNow();
}

void Player::OnTriggerExit(Collider& other) {
  const PhysicsBody* body = other.attachedBody();
  if (!other.object().GetComponent<class Grabbed>() &&
      !(body && body->object().GetComponent<class Grabbed>()))
    return;
  if (!Controlable && !Grabbed) Projectile = nullptr;
}

}  // namespace ka

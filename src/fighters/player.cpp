/*
 * Binds a fighter to one of its models and supplies the bar, layer-fade and movement-mode helpers
 * that the attack and damage code calls. Awake picks the model index, and Start runs PlayerInit,
 * which fills the component, bone and camera references the rest works on; a character swipe runs
 * it again for the new model. The movement modes share the controller's speeds: PlayerInit records
 * them, CantMove zeroes them and NormalWalk writes them back, so PlayerInit has to come first.
 * Reflect publishes fields and operations under string names.
 */
#include "fighters/player.h"

#include <algorithm>
#include <string>

#include "ai/ai_character_control.h"
#include "camera/camera_target.h"
#include "camera/for_cam_rotate.h"
#include "economy/rewards.h"
#include "economy/saved_keys.h"
#include "fighters/ragdoll.h"
#include "locomotion/third_person_controller.h"
#include "match/game_manager.h"
#include "platform/anim/animation_graph.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/input/player_input.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/capsule_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace ka {

namespace {
PrefsStore& Prefs(World& w) {
  return w.ensureSystem<PrefsStore>();
}

// Bounds-checked lookup: a negative or too large index gives nullptr instead of reading outside
// the list. The size is cast to int so that a negative index compares correctly.
template <class T>
T* At(const std::vector<Ref<T>>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
}
}  // namespace

// --- set-up ---

void Player::Awake() {
  // Only a controllable fighter takes the choice stored by SelectCharacter; the others keep the
  // CharSelect they were set up with.
  if (Controlable) CharSelect = Prefs(world()).GetInt(keys::kCharSelect, 0);
}

void Player::Start() {
  world().app().targetFrameRate = 60;
  PlayerInit();
  ControlsInit();
  SensitivityInit();
  // Found last, so gameManager is still empty while PlayerInit runs. The knock-out code tests it
  // before use.
  gameManager = world().FindComponent<GameManager>(true);
}

void Player::PlayerInit() {
  // A saved choice can point past the models of this scene (a model was removed, or the value
  // was edited): show the first model rather than none.
  if (CharSelect < 0 || CharSelect >= ModelCount()) CharSelect = 0;

  // Every model goes off before the chosen one goes on, so a repeat after a swipe does not leave
  // the former model showing.
  for (auto& c : Characters)
    if (c) c->SetActive(false);
  if (PriceText) {
    // The clamp above has ruled out negative values, so only the upper bound needs a test. With
    // fewer prices than models the text keeps its previous content.
    if (CharSelect < static_cast<int>(PriceChar.size()))
      PriceText->SetText(std::to_string(PriceChar[static_cast<size_t>(CharSelect)]));
  }

  // With an empty model list CharSelect is 0 here and At returns nullptr; the bone and
  // camera-target search below is then skipped.
  CurrentCharacter = At(Characters, CharSelect);
  if (CurrentCharacter) CurrentCharacter->SetActive(true);
  SceneObject& self = object();
  if (auto* graph = self.GetComponent<AnimationGraph>()) {
    if (CharSelect < static_cast<int>(PlayerAvatar.size()))
      graph->SetAvatar(PlayerAvatar[static_cast<size_t>(CharSelect)]);
  }

  m_Animator = self.GetComponent<AnimationGraph>();
  m_ThirdPersonController = self.GetComponent<ThirdPersonController>();
  m_controller = self.GetComponent<CapsuleMover>();
  m_AiCharacterControl = self.GetComponent<AICharacterControl>();
  if (m_ThirdPersonController) {
    NormalSpeed = m_ThirdPersonController->MoveSpeed;
    // Taken only from a free controller: a repeat while stopped would read the 0 of CantMove.
    if (m_ThirdPersonController->SprintSpeed > 0)
      normalSprintSpeed_ = m_ThirdPersonController->SprintSpeed;
  }

  if (PlayerUI) PlayerUI->SetActive(false);
  if (CharacterUI) CharacterUI->SetActive(false);

  if (Controlable) {
    if (auto* nav = self.GetComponent<NavAgent>()) nav->setEnabled(false);
    if (m_AiCharacterControl) world().Remove(*m_AiCharacterControl);
    // Cleared along with the removal, because CanMove, CantMove and the ragdoll code use this
    // reference to decide whether there is a brain to switch.
    m_AiCharacterControl = nullptr;
    if (auto* input = self.GetComponent<PlayerInput>()) input->setEnabled(true);
    if (PlayerUI) PlayerUI->SetActive(true);
    // Detached so that the fighter's own movement and turning no longer carry the camera point
    // along.
    if (CameraRoot) CameraRoot->SetParent(nullptr, true);
  } else if (CharacterUI) {
    // A missing path or component leaves the bar reference as it was, and the update methods
    // accept an empty one.
    if (SceneObject* hp = CharacterUI->Find("HP/HP (2)"))
      if (auto* img = hp->GetComponent<Image>()) HPBar = img;
    if (SceneObject* lives = CharacterUI->Find("HP/Lives"))
      if (auto* text = lives->GetComponent<Text>()) LivesBar = text;
  }

  OffHitBoxes();

  // Emptied first because bones are addressed by position: appended after a former model's bones,
  // the new ones would leave element 5, the body bone, pointing into the hidden model.
  RagdollBones.clear();
  CamTarget = nullptr;
  if (CurrentCharacter) {
    for (Ragdoll* bone : CurrentCharacter->GetComponentsInChildren<Ragdoll>(true))
      RagdollBones.emplace_back(bone);
    if (auto* target = CurrentCharacter->GetComponentInChildren<CameraTarget>(true))
      CamTarget = &target->object();
  }

  // Has to follow the refill of RagdollBones, since it works through that list to hand the new
  // model's bones to the animation.
  BonePhysicOff();
}

void Player::ControlsInit() {
  if (Controlable && Controls) Controls->SetActive(!PcControls);
}

// The saved integer is in hundredths: 50 becomes 0.5, which gives 3.5 in keyboard mode and 50 in
// touch mode. Without a saved value the components keep their own settings.
void Player::SensitivityInit() {
  PrefsStore& prefs = Prefs(world());
  if (!prefs.HasKey(keys::kSens)) return;
  const float sens = static_cast<float>(prefs.GetInt(keys::kSens)) / 100.0f;
  if (PcControls) {
    if (auto* c = object().GetComponent<ThirdPersonController>())
      c->cameraSensitivity = sens * 7.0f;
  } else if (auto* rig = object().GetComponent<ForCamRotate>()) {
    rig->_mouseSensivity = sens * 100.0f;
  }
}

// Wraps at the end: with 3 models, index 2 goes to 0. The new choice lives only in memory until
// SelectCharacter stores it.
void Player::CharacterSwipeNext() {
  if (ModelCount() == 0) return;
  CharSelect = CharSelect + 1 >= ModelCount() ? 0 : CharSelect + 1;
  PlayerInit();
}

// Wraps at the start: with 3 models, index 0 goes to 2. The empty-list test matters here, as the
// wrap would otherwise yield -1.
void Player::CharacterSwipePrev() {
  if (ModelCount() == 0) return;
  CharSelect = CharSelect - 1 < 0 ? ModelCount() - 1 : CharSelect - 1;
  PlayerInit();
}

void Player::SelectCharacter() {
  PrefsStore& prefs = Prefs(world());
  prefs.SetInt(keys::kCharSelect, CharSelect);
  prefs.Save();
}

void Player::HpBarUpd() {
  // The fraction is HP over MaxHP, so 30 of 120 fills 0.25; a MaxHP of 0 shows an empty bar
  // instead of dividing by zero. A hidden bar is not written, so it needs another call once it is
  // shown.
  if (HPBar && HPBar->object().activeSelf()) HPBar->SetFillAmount(MaxHP != 0 ? HP / MaxHP : 0.0f);
}

void Player::StaminaBarUpd() {
  // The full mark is fixed at 100, the value StaminaRegen moves towards.
  if (StaminaBar && StaminaBar->object().activeSelf()) StaminaBar->SetFillAmount(Stamina / 100.0f);
}

void Player::LivesBarUpd() {
  if (LivesBar) LivesBar->SetText(std::to_string(Lives));
}

// Damage calls this too, so that an attack cut short by a hit does not leave its box dealing
// damage.
void Player::OffHitBoxes() {
  for (auto& box : HitBoxes)
    if (box)
      for (Collider* c : box->GetComponents<Collider>()) c->setEnabled(false);
}

// Counterpart of BonePhysicOn: kinematic bones without gravity follow the animation. Only element
// 0 keeps its colliders enabled; an empty entry is skipped but still counts as a position.
void Player::BonePhysicOff() {
  for (size_t i = 0; i < RagdollBones.size(); ++i) {
    Ragdoll* bone = RagdollBones[i].get();
    if (!bone) continue;
    SceneObject& o = bone->object();
    for (Collider* c : o.GetComponents<Collider>()) c->setEnabled(i == 0);
    if (auto* body = o.GetComponent<PhysicsBody>()) {
      body->setUseGravity(false);
      body->setIsKinematic(true);
    }
  }
}

// --- layer fades and movement modes ---

Routine Player::LayerWeight(int Layer, float targetWeight, float duration) {
  // Starting from the current weight avoids a jump when a fade begins halfway. For 1 to 0 over
  // 0.15 s, the weight at 0.05 s is 1 + 0.333 * (0 - 1), about 0.67.
  const float start = m_Animator ? m_Animator->GetLayerWeight(Layer) : 0.0f;
  float elapsed = 0.0f;
  while (elapsed < duration) {
    if (m_Animator)
      m_Animator->SetLayerWeight(
          Layer, start + math::Clamp01(elapsed / duration) * (targetWeight - start));
    elapsed += world().time().deltaTime;
    co_await NextFrame();
  }
  // The loop ends once the time is up, usually without having written the exact target, so it is
  // set here. A duration of 0 skips the loop and lands here directly.
  if (m_Animator) m_Animator->SetLayerWeight(Layer, targetWeight);
}

void Player::LayerTopOn() {
  if (m_Animator) m_Animator->SetLayerWeight(1, 1.0f);
}

void Player::LayerTopOff() {
  // The handle is kept so that Damage can stop the fade before it sets the layer weight itself.
  ChangeTopLayerWeight = StartRoutine(LayerWeight(1, 0.0f, 0.15f));
}

void Player::LayerTopGrabOn() {
  if (m_Animator) m_Animator->SetLayerWeight(2, 1.0f);
}

void Player::LayerTopGrabOff() {
  // Cleared before the fade, so kicks and rolls, which refuse while Grabbed is set, are accepted
  // during the 0.15 s in which the pose still blends out.
  Grabbed = false;
  ChangeTopLayerWeight = StartRoutine(LayerWeight(2, 0.0f, 0.15f));
}

void Player::SlowWalk() {
  if (m_ThirdPersonController) m_ThirdPersonController->MoveSpeed = 3.0f;
  // While this is set, Dodge refuses a controllable fighter; NormalWalk lifts it.
  Slowed = true;
}

void Player::NormalWalk() {
  if (m_ThirdPersonController) {
    m_ThirdPersonController->MoveSpeed = NormalSpeed;
    // CantMove zeroes the sprint speed too; without this the first kick, roll or ragdoll would
    // leave sprinting stopping the fighter dead for the rest of the match.
    if (normalSprintSpeed_ > 0) m_ThirdPersonController->SprintSpeed = normalSprintSpeed_;
  }
  Slowed = false;
  LayerTopOff();
}

void Player::CanMove() {
  if (m_ThirdPersonController) {
    m_ThirdPersonController->CanMove = true;
    // An AI fighter in the air does not get its brain back from this call.
    if (!Controlable && m_AiCharacterControl && m_ThirdPersonController->Grounded)
      m_AiCharacterControl->setEnabled(true);
  }
  // The flag alone would not be enough: CantMove also zeroed both speeds, and NormalWalk restores
  // them.
  NormalWalk();
  MoveForward = false;
}

void Player::CantMove() {
  if (m_ThirdPersonController) {
    m_ThirdPersonController->CanMove = false;
    m_ThirdPersonController->MoveSpeed = 0.0f;
    m_ThirdPersonController->SprintSpeed = 0.0f;
  }
  if (!Controlable && m_AiCharacterControl) m_AiCharacterControl->setEnabled(false);
  // Drops a hold in progress, which would otherwise reach 0.5 s and trigger the heavy attack while
  // the fighter is locked.
  HeavyAtackTimer = 0.0f;
  HeavyAtackTimerRun = false;
}

void Player::MoveForwardStart() {
  MoveForward = true;
  // CantMove leaves MoveForward alone, so the glide goes on while normal steering is locked.
  CantMove();
}

void Player::MoveForwardEnd() {
  // Ends only the glide; the lock set by MoveForwardStart lasts until CanMove.
  MoveForward = false;
}

void Player::TPControllerOnDelay() {
  StartRoutine(TPControllerOnDelayRoutine());
}

Routine Player::TPControllerOnDelayRoutine() {
  co_await Wait(0.2f);
  if (m_ThirdPersonController) m_ThirdPersonController->setEnabled(true);
  co_await Wait(0.2f);
  // Reached 0.4 s after the call, 0.2 s after the controller came back, to drop an "AirHit" that
  // is still pending.
  if (m_Animator) m_Animator->ResetTrigger("AirHit");
}

Routine Player::HideCharacterUIDelay() {
  // Damage stops the running wait and starts a new one, so the 4 seconds count from the latest
  // hit.
  co_await Wait(4.0f);
  if (CharacterUI) CharacterUI->SetActive(false);
}

void Player::Reflect(TypeBuilder<Player>& t) {
  using P = Player;
  // The strings are lookup keys, so renaming one breaks whatever refers to it. References that
  // PlayerInit fills itself, such as m_Animator and RagdollBones, are not listed.
  t.Field("HP", &P::HP)
      .Field("MaxHP", &P::MaxHP)
      .Field("Lives", &P::Lives)
      .Field("LivesBar", &P::LivesBar)
      .Field("PlayerUI", &P::PlayerUI)
      .Field("Controls", &P::Controls)
      .Field("UseBtn", &P::UseBtn)
      .Field("CharacterUI", &P::CharacterUI)
      .Field("KillCoins", &P::KillCoins)
      .Field("HitFx", &P::HitFx)
      .Field("HealFx", &P::HealFx)
      .Field("HPBar", &P::HPBar)
      .Field("Stamina", &P::Stamina)
      .Field("StaminaBar", &P::StaminaBar)
      .Field("CharSelect", &P::CharSelect)
      .Field("Characters", &P::Characters)
      .Field("PlayerAvatar", &P::PlayerAvatar)
      .Field("PriceChar", &P::PriceChar)
      .Field("PriceText", &P::PriceText)
      .Field("DodgeDistance", &P::DodgeDistance)
      .Field("DodgeSound", &P::DodgeSound)
      .Field("KickJumpDistance", &P::KickJumpDistance)
      .Field("HitBoxes", &P::HitBoxes)
      .Field("PunchEffect", &P::PunchEffect)
      .Field("ThrowPoint", &P::ThrowPoint)
      .Field("DistanceMode", &P::DistanceMode)
      .Field("Controlable", &P::Controlable)
      .Field("CameraRoot", &P::CameraRoot)
      .Field("cameraHeight", &P::cameraHeight)
      .Field("GrabZone", &P::GrabZone)
      .Field("GrabThrowSnd", &P::GrabThrowSnd)
      .Field("Collision", &P::Collision);
  t.Op("PlayerInit", &P::PlayerInit)
      .Op("ControlsInit", &P::ControlsInit)
      .Op("SensitivityInit", &P::SensitivityInit)
      .Op("CharacterSwipeNext", &P::CharacterSwipeNext)
      .Op("CharacterSwipePrev", &P::CharacterSwipePrev)
      .Op("SelectCharacter", &P::SelectCharacter)
      .Op("HpBarUpd", &P::HpBarUpd)
      .Op("StaminaBarUpd", &P::StaminaBarUpd)
      .Op("LivesBarUpd", &P::LivesBarUpd)
      .Op("OffHitBoxes", &P::OffHitBoxes)
      .Op("LayerTopOn", &P::LayerTopOn)
      .Op("LayerTopOff", &P::LayerTopOff)
      .Op("LayerTopGrabOn", &P::LayerTopGrabOn)
      .Op("LayerTopGrabOff", &P::LayerTopGrabOff)
      .Op("SlowWalk", &P::SlowWalk)
      .Op("NormalWalk", &P::NormalWalk)
      .Op("CanMove", &P::CanMove)
      .Op("CantMove", &P::CantMove)
      .Op("MoveForwardStart", &P::MoveForwardStart)
      .Op("MoveForwardEnd", &P::MoveForwardEnd)
      .Op("PlaceHolder", &P::PlaceHolder)
      .Op("TPControllerOnDelay", &P::TPControllerOnDelay);
  // Operations of each concern (attacks, damage, grab, frame update), by name for clips and UI:
  // attacks, stamina and hit boxes
  t.Op("Punch", &P::Punch)
      .Op("Kick", &P::Kick)
      .Op("Uppercut", &P::Uppercut)
      .Op("KickJump", &P::KickJump)
      .Op("Dodge", &P::Dodge)
      .Op("StaminaPunch", &P::StaminaPunch)
      .Op("StaminaKick", &P::StaminaKick)
      .Op("StaminaUppercut", &P::StaminaUppercut)
      .Op("StaminaDodge", &P::StaminaDodge)
      .Op("StaminaRegen", &P::StaminaRegen)
      .Op("StaminaMinus", &P::StaminaMinus)
      .Op("LeftPunchCol", &P::LeftPunchCol)
      .Op("RightPunchCol", &P::RightPunchCol)
      .Op("KickCol", &P::KickCol)
      .Op("KickJumpCol", &P::KickJumpCol)
      .Op("UppercutCol", &P::UppercutCol)
      .Op("IFramesOn", &P::IFramesOn)
      .Op("IFramesOff", &P::IFramesOff);
  // damage, knock-out and respawn (the operations with several arguments are called in code)
  t.Op("RagdollOn", &P::RagdollOn)
      .Op("RagdollOff", &P::RagdollOff)
      .Op("KillEnemiesCount", &P::KillEnemiesCount)
      .Op("HpFix", &P::HpFix)
      .Op("TakeMedkit", &P::TakeMedkit)
      .Op("PlayerRespawn", &P::PlayerRespawn);
  // grab and throw
  t.Op("Grab", &P::Grab)
      .Op("ThrowAnim", &P::ThrowAnim)
      .Op("ThrowProjectile", &P::ThrowProjectile)
      .Op("DropProjectile", &P::DropProjectile);
  // frame update: the hold timer of the attack input (the on-screen attack control drives it)
  t.Op("HeavyAtackTimerRunning", &P::HeavyAtackTimerRunning)
      .Op("HeavyAtackTimerStart", &P::HeavyAtackTimerStart)
      .Op("HeavyAtackTimerReset", &P::HeavyAtackTimerReset);
}

void KillCoins::Start() {
  // Uses the same constant that KillEnemiesCount pays out, so the label and the credited amount
  // agree.
  if (CoinText) CoinText->SetText("+" + std::to_string(rewards::KillReward));
  world().Remove(object(), TimeToDest);
}

void KillCoins::Reflect(TypeBuilder<KillCoins>& t) {
  t.Field("TimeToDest", &KillCoins::TimeToDest).Field("CoinText", &KillCoins::CoinText);
}

void CharacterCollision::Reflect(TypeBuilder<CharacterCollision>& t) {
  t.Field("PlayerRoot", &CharacterCollision::PlayerRoot);
}

}  // namespace ka

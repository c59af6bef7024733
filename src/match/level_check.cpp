/*
 * Checks that a level is complete enough to play and returns its problems as lines of text; an
 * empty list means none were found. CheckLevel and CheckLevelText note the length of the captured
 * log, load the scene and pass the result to AfterLoad. That reports a failed load alone, or else
 * lists what was logged during loading followed by the findings of a Checker. The Checker gathers
 * problems instead of stopping at the first, so one run shows as much as possible. It also looks
 * at inactive objects, since result and pause screens start hidden.
 */
#include "match/level_check.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <tuple>

#include "camera/for_cam_rotate.h"
#include "fighters/player.h"
#include "locomotion/third_person_controller.h"
#include "match/game_manager.h"
#include "match/spawner.h"
#include "match/start_countdown.h"
#include "match/start_timer.h"
#include "platform/core/world.h"
#include "platform/data/scene_manager.h"
#include "platform/render/camera.h"
#include "platform/render/follow_camera_rig.h"
#include "platform/render/post_effect_volume.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_bindings.h"

namespace ka {

namespace {

// Serves a single run: problems_ is never cleared, so a second Run would repeat the first one's
// findings. The world is held by reference and must outlive the checker.
class Checker {
 public:
  Checker(World& world, std::string scene) : world_(world), scene_(std::move(scene)) {}

  std::vector<std::string> Run() {
    auto managers = world_.FindComponents<GameManager>(true);
    auto spawners = world_.FindComponents<Spawner>(true);
    auto timers = world_.FindComponents<StartTimer>(true);
    ExactlyOne("GameManager", managers.size());
    ExactlyOne("Spawner", spawners.size());
    ExactlyOne("StartTimer", timers.size());
    // GameManager looks up the same name at start; without the group its periodic enemy re-check
    // returns at once.
    if (!world_.FindByName("Characters", true))
      Problem("-", "no object named \"Characters\" (the group of the AI fighters)");

    std::vector<Player*> humans;
    for (Player* p : world_.FindComponents<Player>(true))
      if (p->Controlable) humans.push_back(p);
    if (humans.size() != 1)
      Problem("-", std::to_string(humans.size()) +
                       " human fighters (Player.Controlable); a level has exactly one");

    // With duplicates only the first component is examined, the surplus being reported above. With
    // no manager gm is null, and CheckTimer has to cope with that.
    GameManager* gm = managers.empty() ? nullptr : managers.front();
    if (gm) CheckManager(*gm);
    if (!spawners.empty()) CheckSpawner(*spawners.front(), humans);
    if (!timers.empty()) CheckTimer(*timers.front(), gm);
    CheckLookups();
    CheckBindings();
    return problems_;
  }

 private:
  // Gives "scene: where: what"; a "-" as the place marks a problem that belongs to no single
  // object.
  void Problem(const std::string& where, const std::string& what) {
    problems_.push_back(scene_ + ": " + where + ": " + what);
  }
  void ExactlyOne(const char* type, size_t n) {
    if (n != 1)
      Problem("-", std::to_string(n) + " " + type + " components; a level has exactly one");
  }

  void CheckManager(GameManager& gm) {
    const std::string where = gm.object().path();
    // Reports an empty reference and also returns whether it is set, so the && conditions below
    // never dereference an empty one.
    auto need = [&](const Ref<SceneObject>& o, const char* field) {
      if (!o) Problem(where, std::string("GameManager.") + field + ": missing");
      return static_cast<bool>(o);
    };
    // GameManager switches this screen on after a result but never off, so one left active in the
    // scene would cover the match from the start.
    if (need(gm.WinLoseScreen, "WinLoseScreen") && gm.WinLoseScreen->activeSelf())
      Problem(where, "GameManager.WinLoseScreen: must be inactive during play");
    if (need(gm.PauseMenu, "PauseMenu") && gm.PauseMenu->activeSelf())
      Problem(where, "GameManager.PauseMenu: must be inactive during play");
    // Only its presence matters, because the manager itself hides the button in keyboard-and-mouse
    // mode.
    need(gm.PauseBtn, "PauseBtn");
    const std::pair<const Ref<Text>*, const char*> labels[] = {
        {&gm.WinRewardText, "WinRewardText"},
        {&gm.KilledEnemiesText, "KilledEnemiesText"},
        {&gm.RewardText, "RewardText"},
        {&gm.KillRewardText, "KillRewardText"}};
    for (auto& [label, field] : labels)
      if (!*label) Problem(where, std::string("GameManager.") + field + ": missing");
    // The size is tested before the entries are read, so a short list is reported and not read
    // past its end.
    if (gm.WinLoseText.size() < 2 || !gm.WinLoseText[0] || !gm.WinLoseText[1])
      Problem(where, "GameManager.WinLoseText: needs the win caption and the lose caption");
    if (gm.ResultsInWinLoseScr.empty() || !gm.ResultsInWinLoseScr[0])
      Problem(where, "GameManager.ResultsInWinLoseScr: entry 0 must be the win-reward row");
    const int music = static_cast<int>(
        std::count_if(gm.Music.begin(), gm.Music.end(), [](auto& m) { return bool(m); }));
    // Both the number and the absence of gaps count: three entries with one empty give 2 of 3 and
    // are reported, although two objects are there.
    if (music < 2 || music != static_cast<int>(gm.Music.size()))
      Problem(where, "GameManager.Music: " + std::to_string(music) + " of " +
                         std::to_string(gm.Music.size()) +
                         " entries name an object; the level alternates two");
    // An empty list puts even index 0 outside, so it is reported here as well as above.
    if (gm.MusicIndex < 0 || gm.MusicIndex >= static_cast<int>(gm.Music.size()))
      Problem(where, "GameManager.MusicIndex: " + std::to_string(gm.MusicIndex) +
                         " is outside the music list");
  }

  void CheckSpawner(Spawner& sp, const std::vector<Player*>& humans) {
    const std::string where = sp.object().path();
    // The larger of the two possible match sizes, so the lists suffice for both. Were the level's
    // number 6 and the constant 4, six points and six fighters would be required.
    const int taking = std::max(sp.CharactersOnlevel, kFreshInstallFighters);
    for (size_t i = 0; i < sp.SpawnPoint.size(); ++i)
      if (!sp.SpawnPoint[i]) Problem(where, "Spawner.SpawnPoint[" + std::to_string(i) + "]: empty");
    // Empty entries still count towards the length here; the loop above has already reported them
    // one by one.
    if (static_cast<int>(sp.SpawnPoint.size()) < taking)
      Problem(where, "Spawner.SpawnPoint: " + std::to_string(sp.SpawnPoint.size()) +
                         " points for " + std::to_string(taking) + " fighters taking part");
    if (static_cast<int>(sp.Characters.size()) < taking)
      Problem(where, "Spawner.Characters: " + std::to_string(sp.Characters.size()) +
                         " fighters listed, " + std::to_string(taking) + " take part");
    std::set<std::tuple<long, long, long>> places;
    for (size_t i = 0; i < sp.SpawnPoint.size(); ++i) {
      if (!sp.SpawnPoint[i]) continue;
      Vec3 p = sp.SpawnPoint[i]->position();
      // Positions are compared as whole tenths of a unit. x = 1.02 and x = 1.04 both round to 10
      // and coincide if y and z do too, while 1.06 rounds to 11 and counts as another place.
      auto key =
          std::make_tuple(std::lround(p.x * 10), std::lround(p.y * 10), std::lround(p.z * 10));
      // The insertion fails when the key is already present, so the later point is the one
      // reported.
      if (!places.insert(key).second)
        Problem(where, "Spawner.SpawnPoint[" + std::to_string(i) +
                           "]: at the same place as an earlier point");
    }
    // Runs over the whole list, including fighters beyond the number that take part.
    for (size_t i = 0; i < sp.Characters.size(); ++i) {
      const std::string field = "Spawner.Characters[" + std::to_string(i) + "]";
      if (!sp.Characters[i]) {
        Problem(where, field + ": empty");
        continue;
      }
      SceneObject& f = sp.Characters[i]->object();
      if (!f.GetComponent<ThirdPersonController>() || !f.GetComponent<ForCamRotate>())
        Problem(where, field + ": " + f.path() +
                           " needs a ThirdPersonController and a ForCamRotate to respawn");
    }
    // Compares object identity, not names. The count is tested first, so front() is never called
    // on an empty list; with no human or several, this problem appears beside the one about their
    // number.
    const bool humanListed =
        humans.size() == 1 && sp.Player && sp.Player.get() == &humans.front()->object();
    if (!humanListed) Problem(where, "Spawner.Player: must name the human fighter");
    // The human must take part in the smallest match the level can play.
    const int smallest = std::min(sp.CharactersOnlevel, kFreshInstallFighters);
    bool humanTakesPart = false;
    // Bounded by the list as well as by the match size, since a list that is too short has only
    // been reported, not ruled out.
    for (int i = 0; i < smallest && i < static_cast<int>(sp.Characters.size()); ++i)
      if (sp.Characters[static_cast<size_t>(i)] && sp.Player &&
          &sp.Characters[static_cast<size_t>(i)]->object() == sp.Player.get())
        humanTakesPart = true;
    // Tested only when Spawner.Player is right; otherwise a single wrong reference would produce
    // two problems.
    if (humanListed && !humanTakesPart)
      Problem(where, "Spawner.Characters: the human is not among the first " +
                         std::to_string(smallest) + " fighters, so it would not take part");
    if (!sp.PortalEffect) Problem(where, "Spawner.PortalEffect: missing");
  }

  void CheckTimer(StartTimer& timer, GameManager* gm) {
    // If the level has no manager, gm is null and any Manager set here is reported too.
    if (!timer.Manager || timer.Manager.get() != gm)
      Problem(timer.object().path(), "StartTimer.Manager: must name the level's GameManager");
    bool released = false;
    // One countdown pointing at this timer is enough; others may point elsewhere.
    for (StartCountdown* c : world_.FindComponents<StartCountdown>(true))
      if (c->Timer.get() == &timer) released = true;
    if (!released)
      Problem("-",
              "no StartCountdown whose Timer is the StartTimer: the fighters are never released");
  }

  void CheckLookups() {
    auto rigs = world_.FindComponents<FollowCameraRig>(true);
    SceneObject* follow = world_.FindByName("PlayerFollowCamera", true);
    // Separate from the count below: a single rig on an object of another name fails only this
    // test, while a level without rigs fails both.
    if (!follow || !follow->GetComponent<FollowCameraRig>())
      Problem("-", "no object \"PlayerFollowCamera\" with a FollowCameraRig");
    if (rigs.size() != 1)
      Problem("-",
              std::to_string(rigs.size()) + " follow cameras; the spawner expects exactly one");
    bool mainCamera = false, slowMo = false;
    world_.ForEachObject(
        [&](SceneObject& o) {
          // Tag and camera must be on the same object, whereas the sound below is recognised by
          // its tag alone.
          if (o.CompareTag("MainCamera") && o.GetComponent<Camera>()) mainCamera = true;
          if (o.CompareTag("SlowMoSnd")) slowMo = true;
        },
        true);
    if (!mainCamera) Problem("-", "no Camera on an object tagged \"MainCamera\"");
    if (!slowMo) Problem("-", "no object tagged \"SlowMoSnd\"");
    if (world_.FindComponents<PostEffectVolume>(true).empty()) Problem("-", "no PostEffectVolume");
  }

  // Widgets on screens that start hidden check their bindings only when first shown, so a broken
  // pause or result button would go unnoticed until it is pressed.
  void Bindings(const Component& c, const char* type, const std::vector<Ref<SceneObject>>& targets,
                const std::vector<std::string>& calls, const std::vector<std::string>& args,
                const char* field) {
    std::vector<std::string> errors;
    // A throwaway list, built only for the errors that SetFromData reports; the widget's own
    // fields are passed as const references.
    UiBindingList list;
    list.SetFromData(world_.registry(), targets, calls, args, field, errors);
    for (auto& e : errors) Problem(c.object().path(), std::string(type) + "." + e);
  }
  void CheckBindings() {
    for (Button* b : world_.FindComponents<Button>(true))
      Bindings(*b, "Button", b->OnClickTargets, b->OnClickCalls, b->OnClickArgs, "OnClick");
    // Press and release are separate lists, so each is checked under its own field name.
    for (HoldButton* b : world_.FindComponents<HoldButton>(true)) {
      Bindings(*b, "HoldButton", b->OnPressTargets, b->OnPressCalls, b->OnPressArgs, "OnPress");
      Bindings(*b, "HoldButton", b->OnReleaseTargets, b->OnReleaseCalls, b->OnReleaseArgs,
               "OnRelease");
    }
    for (Toggle* t : world_.FindComponents<Toggle>(true))
      Bindings(*t, "Toggle", t->OnValueChangedTargets, t->OnValueChangedCalls,
               t->OnValueChangedArgs, "OnValueChanged");
    for (Slider* s : world_.FindComponents<Slider>(true)) {
      Bindings(*s, "Slider", s->OnValueChangedTargets, s->OnValueChangedCalls,
               s->OnValueChangedArgs, "OnValueChanged");
      Bindings(*s, "Slider", s->OnReleaseTargets, s->OnReleaseCalls, s->OnReleaseArgs, "OnRelease");
    }
  }

  World& world_;
  std::string scene_;
  std::vector<std::string> problems_;
};

}  // namespace

bool IsLevelSceneName(const std::string& name) {
  // The whole name must match: "Game" and "Game (12)" do, "Game 2" and "Game (2) copy" do not.
  // Being static, the pattern is built once, on the first call.
  static const std::regex level(R"(Game( \([0-9]+\))?)");
  return std::regex_match(name, level);
}

// Expects the level to be loaded already. The name only labels the messages; it is not used to
// find a scene.
std::vector<std::string> CheckLoadedLevel(World& world, const std::string& name) {
  return Checker(world, name).Run();
}

namespace {

std::vector<std::string> AfterLoad(World& world, const std::string& name, const LoadResult& r,
                                   size_t logBefore) {
  // After a failed load there is no level to examine, so the load error is the only problem
  // returned.
  if (!r.ok) return {name + ": does not load: " + r.error};
  std::vector<std::string> problems;
  // A widget's binding that names a missing operation, and the like, is logged while loading.
  const auto& lines = world.log().captured();
  // Only lines added since the count was taken are read: with 12 before and 15 now, entries 12 to
  // 14 are reported. Each counts as a problem, whatever it says.
  for (size_t i = logBefore; i < lines.size(); ++i)
    problems.push_back(name + ": while loading: " + lines[i]);
  auto more = CheckLoadedLevel(world, name);
  problems.insert(problems.end(), more.begin(), more.end());
  return problems;
}

}  // namespace

std::vector<std::string> CheckLevel(World& world, const std::string& name) {
  // Must be read before loading; taken afterwards, it would skip the very lines that the load
  // wrote.
  const size_t before = world.log().captured().size();
  LoadResult r = world.scenes().LoadNow(name);
  return AfterLoad(world, name, r, before);
}

// Same steps as CheckLevel for a level given as text, with the name serving the load and the
// messages.
std::vector<std::string> CheckLevelText(World& world, const std::string& text,
                                        const std::string& name) {
  const size_t before = world.log().captured().size();
  LoadResult r = world.scenes().LoadTextNow(text, name);
  return AfterLoad(world, name, r, before);
}

}  // namespace ka

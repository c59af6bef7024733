/*
 * Loads scenes from the fixture assets folder or from text and checks the objects, field values
 * and references that result. Stats supplies the reflected fields the loader fills and the
 * operations the registry calls by name. MakeWorld completes the registry before a scene is read;
 * the tests then load or spawn through scenes() and look the results up by name or child path. The
 * parameterized BrokenScene test runs damaged texts over an already loaded scene, which has to
 * survive the refusal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/data/scene_manager.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

// Its reflected names are the keys that the scene texts use, so renaming one here breaks the files
// that set it.
class Stats : public Component {
 public:
  float HP = 0;
  int Lives = 0;
  int Mask = 0;
  Color Tint;
  Ref<SceneObject> Target, Self, Effect;
  // Typed to a component, unlike the references above. A file names an object and the loader has
  // to find a Stats on it; the componentMissing case covers an object without one.
  Ref<Stats> Friend;
  std::vector<Ref<SceneObject>> Parts;
  int awakes = 0;
  float lastArg = -1;
  // Counts the calls, so that a test can tell one Awake per object from none or two.
  void Awake() override { ++awakes; }
  // Adds to HP instead of setting it, so an operation invoked twice by mistake would show: 10 and
  // not 5.
  void Heal(float amount) {
    HP += amount;
    lastArg = amount;
  }
  void Reset() { HP = 0; }
  // Names match by exact case: HP is registered, and the unknownField case expects "Hp" to be
  // refused.
  static void Reflect(TypeBuilder<Stats>& t) {
    t.Field("HP", &Stats::HP).Field("Lives", &Stats::Lives).Field("Mask", &Stats::Mask);
    t.Field("Tint", &Stats::Tint).Field("Target", &Stats::Target).Field("Self", &Stats::Self);
    t.Field("Effect", &Stats::Effect).Field("Friend", &Stats::Friend).Field("Parts", &Stats::Parts);
    t.Op("Heal", &Stats::Heal).Op("Reset", &Stats::Reset);
  }
};

// Stats has to be in the registry before a scene that uses it loads, or the load ends in "unknown
// component type". Messages are kept off stderr and captured, so tests read them through
// log().Contains.
std::unique_ptr<World> MakeWorld() {
  auto reg = std::make_shared<Registry>();
  RegisterEngineTypes(*reg);
  reg->Add<Stats>("Stats");
  WorldOptions o;
  o.registry = reg;
  o.assetsDir = testing::TestWorld::Fixture("assets");
  o.logToStderr = false;
  auto w = std::make_unique<World>(o);
  w->log().SetCapture(true);
  return w;
}

TEST(SceneLoading, TemplatesOverridesAndReferences) {
  auto w = MakeWorld();
  LoadResult r = w->scenes().LoadNow("Arena");
  ASSERT_TRUE(r.ok) << r.error;
  SceneObject* human = w->FindByName("Human");
  SceneObject* enemy = w->FindByName("Enemy");
  ASSERT_TRUE(human && enemy);
  EXPECT_EQ(human->tag(), "Hittable");
  EXPECT_EQ(human->layer(), 7);
  EXPECT_FLOAT_EQ(human->position().x, 1);
  auto* hs = human->GetComponent<Stats>();
  auto* es = enemy->GetComponent<Stats>();
  // Human and Enemy share a template. The override must change one instance and leave the other at
  // the template's 100.
  EXPECT_FLOAT_EQ(hs->HP, 80) << "instance override";
  EXPECT_FLOAT_EQ(es->HP, 100) << "template default";
  EXPECT_EQ(hs->Friend.get(), es) << "component reference by id across the scene";
  EXPECT_EQ(hs->Target.get(), human->Find("Model/Chest"))
      << "child paths resolve inside each instance";
  EXPECT_EQ(es->Target.get(), enemy->Find("Model/Chest"));
  EXPECT_EQ(hs->Self.get(), human);
  ASSERT_EQ(hs->Parts.size(), 2u);
  EXPECT_EQ(hs->Parts[1].get(), human->Find("Model/Chest"));
  EXPECT_FALSE(human->Find("Model/Chest")->activeSelf());
  EXPECT_TRUE(enemy->Find("Model/Chest")->activeSelf());
  ASSERT_TRUE(hs->Effect);
  EXPECT_TRUE(hs->Effect->isAsset()) << "a template reference points to the asset, not a copy";
  // Both instances hold the same pointer, so instancing must not remap or copy a reference that
  // leads to an asset.
  EXPECT_EQ(hs->Effect.get(), es->Effect.get());
  auto* hud = w->FindByName("Hud")->GetComponent<Stats>();
  EXPECT_EQ(hud->Target.get(), human->Find("Model"));
  EXPECT_NEAR(hud->Tint.g, 128 / 255.0f, 1e-6);
  // A mask holds one bit per layer: layers 6 and 7 give 64 + 128 = 192.
  EXPECT_EQ(hud->Mask, (1 << 6) | (1 << 7));
  EXPECT_EQ(hs->awakes, 1);
  EXPECT_EQ(w->FindByName("Spark"), nullptr) << "assets are not part of the scene";
}

TEST(SceneLoading, SurvivorsStayAndTheRestIsReplaced) {
  auto w = MakeWorld();
  ASSERT_TRUE(w->scenes().LoadNow("Start").ok);
  SceneObject* keeper = w->FindByName("Keeper");
  ASSERT_TRUE(keeper);
  // Moves the clock off zero first, so the check at the end can tell a restart from a clock that
  // merely went on from 0.5.
  w->Step(0.5f);
  w->scenes().Load(1);  // by build index, at the end of the frame
  // Load just queues the change: the old scene is still complete here and is replaced during the
  // next Step.
  EXPECT_TRUE(w->FindByName("Title"));
  w->Step(0.1f);
  EXPECT_EQ(w->scenes().activeName(), "Arena");
  // Compares the pointer, not the name, so a newly loaded object that is also called Keeper would
  // not pass.
  EXPECT_EQ(w->FindByName("Keeper"), keeper);
  EXPECT_EQ(w->FindByName("Title"), nullptr);
  EXPECT_TRUE(w->FindByName("Human"));
  EXPECT_FLOAT_EQ(w->time().time, 0) << "the scene clock restarts";
}

TEST(SceneLoading, SpawnCopiesTemplateWithItsOwnReferences) {
  auto w = MakeWorld();
  auto& parent = w->CreateObject("Effects");
  // The parent stands at its default pose, so the result is the same whether the position is read
  // as world or local. A yaw of 90 degrees turns forward to +x.
  SceneObject* a = w->scenes().Spawn("fighter", {5, 0, 0}, Quat::Euler(0, 90, 0), &parent);
  SceneObject* b = w->scenes().Spawn("fighter", {-5, 0, 0}, Quat::Identity(), nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->parent(), &parent);
  EXPECT_NEAR(a->position().x, 5, 1e-5);
  EXPECT_NEAR(a->forward().x, 1, 1e-5);
  auto* sa = a->GetComponent<Stats>();
  EXPECT_EQ(sa->Target.get(), a->Find("Model/Chest"));
  EXPECT_EQ(b->GetComponent<Stats>()->Target.get(), b->Find("Model/Chest"));
  EXPECT_EQ(sa->awakes, 1);
  // Copying a live object keeps references to outside objects and remaps inner ones.
  sa->Friend = b->GetComponent<Stats>();
  // Friend leads out of the copied tree and stays on b's component. Target and Self lie within it
  // and must move to the copy, or changing c would reach into a.
  SceneObject& c = w->Instantiate(*a);
  auto* sc = c.GetComponent<Stats>();
  EXPECT_EQ(sc->Friend.get(), b->GetComponent<Stats>());
  EXPECT_EQ(sc->Target.get(), c.Find("Model/Chest"));
  EXPECT_EQ(sc->Self.get(), &c);
}

TEST(Registry, OperationsByName) {
  auto w = MakeWorld();
  auto& o = w->CreateObject("O");
  auto* s = o.AddComponent<Stats>();
  const Registry& reg = w->registry();
  FieldValue five = FieldValue::Float(5);
  EXPECT_TRUE(reg.Invoke(*s, "Heal", &five));
  EXPECT_FLOAT_EQ(s->HP, 5);
  EXPECT_EQ(reg.InvokeOnObject(o, "Reset", &five), 1)
      << "an argument to a no-argument op is ignored";
  EXPECT_FLOAT_EQ(s->HP, 0);
  // An unknown operation is reported by the return value, so callers must look at it to notice a
  // misspelled name.
  EXPECT_FALSE(reg.Invoke(*s, "Fly"));
  EXPECT_TRUE(reg.HasOperation("Heal"));
  EXPECT_FALSE(reg.HasOperation("Fly"));
}

// An aggregate, so a case lists its values in this order and may leave out the last one. The name
// becomes part of the test's name and therefore has to be unique and made of letters and digits.
struct BrokenCase {
  const char* name;
  const char* text;
  const char* expected;              // part of the one error line
  const char* file = "broken.json";  // the file the error names
};

class BrokenScene : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenScene, NamesFileObjectComponentFieldAndLoadsNothing) {
  auto w = MakeWorld();
  // A good scene is loaded first, so that there is something a refused load could damage.
  ASSERT_TRUE(w->scenes().LoadNow("Start").ok);
  size_t before = w->liveObjectCount();
  LoadResult r = w->scenes().LoadTextNow(GetParam().text, "broken.json");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(GetParam().expected), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(std::string(GetParam().file) + ": "), std::string::npos) << r.error;
  EXPECT_EQ(r.error.find('\n'), std::string::npos);
  // The line returned to the caller and the line in the log must be the same text.
  EXPECT_TRUE(w->log().Contains(r.error));
  EXPECT_EQ(w->scenes().activeName(), "Start") << "the previous scene stays";
  EXPECT_TRUE(w->FindByName("Title"));
  EXPECT_EQ(w->liveObjectCount(), before);
  // Passing true also finds inactive objects, so a half-built A that was left behind switched off
  // would be noticed.
  EXPECT_EQ(w->FindByName("A", true), nullptr);
}

// Errors read file, object path, component, field, with a dash for a part that does not apply:
// "A/B" is a child of A, and "A: -: layer" concerns the object itself. In wrongTypeInList the "."
// is a valid reference, so the error must point to element 1. The loop and fighter templates come
// from the fixture folder; templateLoop sets the fourth value because the error names the template
// and not the scene.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenScene,
    ::testing::Values(
        BrokenCase{"syntax", R"({"objects": [ {"name": "A",, } ]})", "syntax error"},
        BrokenCase{"unknownComponent",
                   R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                   "A: Nope: -: unknown component type"},
        BrokenCase{
            "unknownField",
            R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Stats", "Hp": 1}]}]}]})",
            "A/B: Stats: Hp: unknown field"},
        BrokenCase{
            "wrongType",
            R"({"objects": [{"name": "A", "components": [{"type": "Stats", "Lives": "five"}]}]})",
            "A: Stats: Lives: expected an integer"},
        BrokenCase{
            "wrongTypeInList",
            R"({"objects": [{"name": "A", "components": [{"type": "Stats", "Parts": [".", 3]}]}]})",
            "A: Stats: Parts[1]: expected a reference"},
        BrokenCase{
            "dangling",
            R"({"objects": [{"name": "A", "components": [{"type": "Stats", "Target": "@nobody"}]}]})",
            "A: Stats: Target: reference \"@nobody\" points to nothing"},
        BrokenCase{
            "danglingChild",
            R"({"objects": [{"name": "A", "components": [{"type": "Stats", "Friend": "./Missing"}]}]})",
            "A: Stats: Friend: reference \"./Missing\" points to nothing"},
        BrokenCase{
            "componentMissing",
            R"({"objects": [{"name": "A", "id": "a"}, {"name": "B", "components": [{"type": "Stats", "Friend": "@a"}]}]})",
            "B: Stats: Friend: \"A\" has no component"},
        BrokenCase{"missingTemplate", R"({"objects": [{"template": "ghost", "name": "A"}]})",
                   "A: -: template: template \"ghost\" not found"},
        BrokenCase{"templateLoop", R"({"objects": [{"template": "loop", "name": "A"}]})",
                   "cycle: templates/loop.json → templates/loop.json", "templates/loop.json"},
        BrokenCase{
            "badOverride",
            R"({"objects": [{"template": "fighter", "name": "A", "overrides": {"Model/Nope": {"active": false}}}]})",
            "A/Model/Nope: -: overrides: no such child"},
        BrokenCase{"badLayer", R"({"objects": [{"name": "A", "layer": "Lava"}]})",
                   "A: -: layer: unknown layer"},
        BrokenCase{"unsafeTemplateName",
                   R"({"objects": [{"template": "../../etc/passwd", "name": "A"}]})",
                   "is not a template name"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneLoading, SceneNamesStayInsideTheScenesFolder) {
  auto w = MakeWorld();
  // The fighter template exists, as Spawn shows above, so this name must fail for where it leads
  // and not because nothing is there.
  EXPECT_FALSE(w->scenes().LoadNow("../templates/fighter").ok);
  EXPECT_FALSE(w->scenes().LoadNow("Nowhere").ok);
  EXPECT_TRUE(w->log().Contains("cannot read the file"));
}

}  // namespace
}  // namespace ka

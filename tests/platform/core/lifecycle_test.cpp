#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

using testing::TestWorld;

/// Records every hook it gets, prefixed with its name, into a shared journal.
class Recorder : public Component {
 public:
  Recorder(std::vector<std::string>* j, std::string n) : journal(j), name(std::move(n)) {}
  std::vector<std::string>* journal;
  std::string name;
  void Awake() override { journal->push_back(name + ".Awake"); }
  void OnEnable() override { journal->push_back(name + ".OnEnable"); }
  void Start() override { journal->push_back(name + ".Start"); }
  void Update() override { journal->push_back(name + ".Update"); }
  void FixedUpdate() override { journal->push_back(name + ".FixedUpdate"); }
  void LateUpdate() override { journal->push_back(name + ".LateUpdate"); }
  void OnDisable() override { journal->push_back(name + ".OnDisable"); }
  void OnDestroy() override { journal->push_back(name + ".OnDestroy"); }
};

TEST(Lifecycle, FrameOrderFromCreationToRemoval) {
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  TestWorld tw;
  auto& o = tw.Make("A");
  o.AddComponent<Recorder>(&j, "a");
  EXPECT_EQ(j, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  j.clear();
  tw->time().fixedDeltaTime = 0.02f;
  tw.Step(1, 0.02f);
  EXPECT_EQ(j, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  j.clear();
  tw->Remove(o);
  EXPECT_TRUE(j.empty()) << "removal waits for the end of the frame";
  tw.Step(1, 0.01f);  // half a fixed step: no FixedUpdate this frame
  EXPECT_EQ(j,
            (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST(Lifecycle, FixedStepsFollowTheAccumulator) {
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  TestWorld tw;
  tw.Make("A").AddComponent<Recorder>(&j, "a");
  tw->time().fixedDeltaTime = 0.02f;
  auto fixedCount = [&] { return std::count(j.begin(), j.end(), "a.FixedUpdate"); };
  tw.Step(1, 0.05f);  // 2.5 steps: two now, the half carried over
  EXPECT_EQ(fixedCount(), 2);
  tw.Step(1, 0.01f);  // 0.5 + 0.5
  EXPECT_EQ(fixedCount(), 3);
  tw->time().timeScale = 0;
  tw.Step(10, 0.05f);
  EXPECT_EQ(fixedCount(), 3) << "a halted clock runs no physics step";
}

TEST(Lifecycle, LongFrameIsClamped) {
  TestWorld tw;
  tw.Step(1, 5.0f);
  EXPECT_FLOAT_EQ(tw->time().unscaledDeltaTime, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(tw->time().time, 1.0f / 3.0f);
  tw->time().timeScale = 0.5f;
  tw.Step(1, 0.1f);
  EXPECT_FLOAT_EQ(tw->time().deltaTime, 0.05f);
  EXPECT_FLOAT_EQ(tw->time().unscaledDeltaTime, 0.1f);
}

TEST(Lifecycle, DeactivationCascadesAndReactivationDoesNotAwakeAgain) {
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  TestWorld tw;
  auto& parent = tw.Make("P");
  auto& child = tw.Make("C", &parent);
  parent.AddComponent<Recorder>(&j, "p");
  auto* c = child.AddComponent<Recorder>(&j, "c");
  c->setEnabled(false);
  tw->time().fixedDeltaTime = 100;  // keep physics steps out of this journal
  tw.Step();
  j.clear();
  parent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  EXPECT_EQ(j, (std::vector<std::string>{"p.OnDisable"}))
      << "a disabled component gets no OnDisable";
  j.clear();
  tw.Step();
  EXPECT_TRUE(j.empty()) << "inactive objects get no per-frame hooks";
  c->setEnabled(true);
  EXPECT_TRUE(j.empty()) << "enabling on an inactive object waits for activation";
  parent.SetActive(true);
  EXPECT_EQ(j, (std::vector<std::string>{"p.OnEnable", "c.OnEnable"}));
  j.clear();
  tw.Step();
  EXPECT_EQ(j, (std::vector<std::string>{"c.Start", "p.Update", "c.Update", "p.LateUpdate",
                                         "c.LateUpdate"}));
}

TEST(Lifecycle, InactiveObjectAwakesOnFirstActivation) {
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  TestWorld tw;
  auto& o = tw.Make("A");
  o.SetActive(false);
  o.AddComponent<Recorder>(&j, "a");
  EXPECT_TRUE(j.empty());
  o.SetActive(true);
  EXPECT_EQ(j, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
}

TEST(Lifecycle, ReparentingUnderInactiveParentDeactivates) {
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  TestWorld tw;
  auto& off = tw.Make("Off");
  off.SetActive(false);
  auto& o = tw.Make("O");
  o.AddComponent<Recorder>(&j, "o");
  j.clear();
  o.SetParent(&off);
  EXPECT_FALSE(o.activeInHierarchy());
  EXPECT_EQ(j, (std::vector<std::string>{"o.OnDisable"}));
}

/// Spawns, removes and re-parents from inside Update.
class Meddler : public Component {
 public:
  std::vector<std::string>* journal = nullptr;
  SceneObject* victim = nullptr;
  int spawned = 0;
  void Update() override {
    if (victim) {
      world().Remove(*victim);
      victim = nullptr;
    }
    if (spawned < 2) {
      ++spawned;
      auto& n = world().CreateObject("Spawned" + std::to_string(spawned));
      n.AddComponent<Recorder>(journal, "s" + std::to_string(spawned));
    }
  }
};

TEST(Lifecycle, StructuralChangesDuringUpdateAreSafeAndOrdered) {
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  TestWorld tw;
  auto& m = tw.Make("M");
  auto& v = tw.Make("V");
  v.AddComponent<Recorder>(&j, "v");
  auto* med = m.AddComponent<Meddler>();
  med->journal = &j;
  med->victim = &v;
  Ref<SceneObject> victimRef(&v);
  tw->time().fixedDeltaTime = 100;
  j.clear();
  tw.Step();
  // Hooks run in component creation order: the victim's recorder, then the meddler. The victim
  // still updates this frame (removal is deferred). The object spawned during Update wakes at
  // once, misses this Update pass and starts before its first hook, the LateUpdate.
  EXPECT_EQ(
      j, (std::vector<std::string>{"v.Start", "v.Update", "s1.Awake", "s1.OnEnable", "v.LateUpdate",
                                   "s1.Start", "s1.LateUpdate", "v.OnDisable", "v.OnDestroy"}));
  EXPECT_FALSE(victimRef) << "a reference reads as empty once its target is removed";
  j.clear();
  tw.Step();
  EXPECT_EQ(j, (std::vector<std::string>{"s2.Awake", "s2.OnEnable", "s1.Update", "s1.LateUpdate",
                                         "s2.Start", "s2.LateUpdate"}));
}

class SelfRemover : public Component {
 public:
  void Update() override { world().Remove(object()); }
  void OnDestroy() override {
    // Removing others from a removal hook is fine too.
    if (auto* other = world().FindByName("Other")) world().Remove(*other);
  }
};

TEST(Lifecycle, RemovalFromRemovalHooks) {
  TestWorld tw;
  tw.Make("Self").AddComponent<SelfRemover>();
  auto& other = tw.Make("Other");
  auto& kid = tw.Make("Kid", &other);
  Ref<SceneObject> o(&other), k(&kid);
  tw.Step();
  EXPECT_FALSE(o);
  EXPECT_FALSE(k) << "children go with their parent";
  EXPECT_EQ(tw->liveObjectCount(), 0u);
}

TEST(Lifecycle, RemoveAfterDelayUsesScaledTime) {
  TestWorld tw;
  auto& o = tw.Make("Temp");
  Ref<SceneObject> r(&o);
  tw->Remove(o, 1.0f);
  tw.StepSeconds(0.9f, 0.1f);
  EXPECT_TRUE(r);
  tw->time().timeScale = 0;
  tw.StepSeconds(5.0f, 0.1f);
  EXPECT_TRUE(r) << "the pause holds delayed removals";
  tw->time().timeScale = 1;
  tw.StepSeconds(0.1f, 0.1f);
  EXPECT_FALSE(r);
}

TEST(Lifecycle, ComponentReferenceEmptiesWithItsComponent) {
  std::vector<std::string> j;  // outlives the world, whose teardown still reports
  TestWorld tw;
  auto& o = tw.Make("A");
  auto* rec = o.AddComponent<Recorder>(&j, "a");
  Ref<Recorder> r(rec);
  o.RemoveComponent(rec);
  EXPECT_TRUE(r);
  EXPECT_EQ(o.GetComponent<Recorder>(), nullptr) << "a component being removed is not found";
  tw.Step();
  EXPECT_FALSE(r);
  EXPECT_TRUE(o.components().empty());
}

}  // namespace
}  // namespace ka

namespace ka {
namespace {

class Late : public Subsystem {
 public:
  explicit Late(World&) {}
  int frames = 0;
  void BeginFrame(World&) override { ++frames; }
};

class Spawner : public Subsystem {
 public:
  explicit Spawner(World&) {}
  int Order() const override { return -1; }
  // Creating a subsystem from inside a stage must not disturb the walk over the subsystems.
  void BeginFrame(World& w) override {
    for (int i = 0; i < 40 && !w.system<Late>(); ++i) w.ensureSystem<Late>();
  }
};

TEST(Subsystems, CreatedDuringAStageJoinTheNextWalk) {
  testing::TestWorld tw;
  tw->ensureSystem<Spawner>();
  tw.Step();
  ASSERT_NE(tw->system<Late>(), nullptr);
  EXPECT_EQ(tw->system<Late>()->frames, 0);
  tw.Step(2);
  EXPECT_EQ(tw->system<Late>()->frames, 2);
}

}  // namespace
}  // namespace ka

// Cost of one animation frame for a level's worth of fighters: 16 skeletons laid out from the
// shipped skeleton descriptors (with a few mesh children per bone, as the models have) playing the
// shipped fighter graph, all three layers weighted in, attacks and grabs started every few frames
// so that cross-fades are under way on every layer. Goal: at most 100 us per frame on one core.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/anim/anim_system.h"
#include "platform/anim/animation_graph.h"
#include "platform/anim/register.h"
#include "platform/core/world.h"
#include "testkit/test_world.h"

namespace {

const char* const kModels[] = {"brawler", "ninja", "punk",     "chef",
                               "cowboy",  "robot", "wrestler", "viking"};

// Parent of each skeleton object (the models' layout), hands and feet included.
struct Joint {
  const char* name;
  const char* parent;
};
const Joint kSkeleton[] = {
    {"Pelvis", nullptr},        {"LeftThigh", "Pelvis"},      {"LeftShin", "LeftThigh"},
    {"LeftFoot", "LeftShin"},   {"RightThigh", "Pelvis"},     {"RightShin", "RightThigh"},
    {"RightFoot", "RightShin"}, {"Chest", "Pelvis"},          {"LeftArm", "Chest"},
    {"LeftForearm", "LeftArm"}, {"LeftHand", "LeftForearm"},  {"Head", "Chest"},
    {"RightArm", "Chest"},      {"RightForearm", "RightArm"}, {"RightHand", "RightForearm"}};

/// A model skeleton under `parent` with the rest pose of the descriptor.
void BuildSkeleton(ka::testing::TestWorld& tw, ka::SceneObject& parent, const ka::Avatar& avatar) {
  std::vector<std::pair<std::string, ka::SceneObject*>> made;
  for (const Joint& j : kSkeleton) {
    ka::SceneObject* p = &parent;
    if (j.parent)
      for (auto& [n, o] : made)
        if (n == j.parent) p = o;
    ka::SceneObject& o = tw.Make(j.name, p);
    for (auto& b : avatar.bones)
      if (b.object == j.name) {
        o.setLocalPosition(b.restPosition);
        o.setLocalRotation(b.restRotation);
      }
    // The meshes hanging off each bone are moved by every pose too.
    tw.Make(std::string(j.name) + "Mesh", &o).setLocalPosition({0, -0.2f, 0});
    tw.Make(std::string(j.name) + "Trim", &o).setLocalPosition({0, -0.1f, 0.05f});
    made.emplace_back(j.name, &o);
  }
}

struct Crowd {
  ka::testing::TestWorld tw{ka::RegisterAnimTypes};
  std::vector<ka::AnimationGraph*> graphs;
  bool ok = true;
  int speed, punch, kick, grab, throwId, dodge;

  explicit Crowd(int count) {
    speed = ka::AnimationGraph::StringToHash("Speed");
    punch = ka::AnimationGraph::StringToHash("Punch");
    kick = ka::AnimationGraph::StringToHash("Kick");
    grab = ka::AnimationGraph::StringToHash("Grab");
    throwId = ka::AnimationGraph::StringToHash("Throw");
    dodge = ka::AnimationGraph::StringToHash("Dodge");
    for (int i = 0; i < count; ++i) {
      const char* model = kModels[i % 8];
      auto avatar = tw->ensureSystem<ka::AnimSystem>().GetAvatar(model);
      if (!avatar) {
        ok = false;
        return;
      }
      ka::SceneObject& root = tw.Make("Fighter " + std::to_string(i));
      root.setLocalPosition({static_cast<float>(i % 4) * 2, 0, static_cast<float>(i / 4) * 2});
      BuildSkeleton(tw, tw.Make(model, &root), *avatar);
      auto* g = root.AddComponent<ka::AnimationGraph>();
      g->Controller = "fighter";
      g->SetAvatar(model);
      g->SetLayerWeight(1, 1);
      g->SetLayerWeight(2, 0.6f);
      g->SetFloat(speed, 1.0f + static_cast<float>(i % 5));  // between idle, walk and run
      graphs.push_back(g);
    }
    tw.Step();
    ok = ok && graphs.front()->controller() != nullptr;
  }

  /// What the game does between two animation frames: parameters and the odd trigger.
  void Drive(int frame) {
    for (size_t i = 0; i < graphs.size(); ++i) {
      ka::AnimationGraph* g = graphs[i];
      int k = frame + static_cast<int>(i) * 7;
      g->SetFloat(speed, 3.0f + 2.0f * static_cast<float>((k % 40) - 20) / 20.0f);
      if (k % 5 == 0) g->SetTrigger(punch);
      if (k % 37 == 0) g->SetTrigger(dodge);
      if (k % 31 == 0) g->SetTrigger(kick);
      if (k % 13 == 0) g->SetTrigger(grab);
      if (k % 13 == 6) g->SetTrigger(throwId);
    }
  }
};

void BM_AnimateFighters(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  if (!crowd.ok) {
    state.SkipWithError("the skeleton descriptors or the fighter graph failed to load");
    return;
  }
  ka::World& world = crowd.tw.world();
  ka::AnimSystem& anim = world.ensureSystem<ka::AnimSystem>();
  world.time().deltaTime = 1.0f / 60.0f;
  int frame = 0;
  long fading = 0, layersSeen = 0;
  for (auto _ : state) {
    crowd.Drive(frame++);
    anim.Animate(world, world.time().deltaTime);
    if (frame % 16 == 0)  // a sample is enough to show the fades are under way
      for (auto* g : crowd.graphs)
        for (int l = 0; l < 3; ++l) {
          fading += g->IsInTransition(l);
          ++layersSeen;
        }
  }
  if (layersSeen > 0)
    state.counters["fading_layers_%"] =
        100.0 * static_cast<double>(fading) / static_cast<double>(layersSeen);
}
BENCHMARK(BM_AnimateFighters)->Arg(16)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

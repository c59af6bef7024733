/*
 * Constructing a Rig parses the controller text, registers the result with the world's AnimSystem,
 * builds the bone objects and puts an AnimationGraph and an EventRecorder on the root. From then
 * on the link between graph and recorder is by name: a clip's "op" strings match the ops the
 * recorder reflects, and each call lands in its events list. Tests step the world and read that
 * list, or the world's log when order across several objects matters. RegisterAnimTestTypes
 * supplies the component types and is meant to run on the world's registry before a Rig is made.
 */
#pragma once
// A small rig (Body with Arm and Leg under it), a controller that exercises every kind of state
// and transition, and a component that records the clip events it receives.
#include <string>
#include <vector>

#include "platform/anim/anim_system.h"
#include "platform/anim/animation_graph.h"
#include "platform/anim/register.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "testkit/test_world.h"

namespace ka::testing {

struct EventRecord {
  std::string op;
  float weight;
  float time;  ///< scaled world time when it arrived
};

// Records stay in order of arrival and nothing here clears them, so a test that looks at a later
// phase has to clear events itself or compare counts.
class EventRecorder : public Component {
 public:
  std::vector<EventRecord> events;
  void Hit(float w) { Add("Hit", w); }
  void Hit2(float w) { Add("Hit2", w); }
  void End(float w) { Add("End", w); }
  void Step(float w) { Add("Step", w); }
  // Unlike the other ops it receives no weight, so the 1 in its record is a constant and says
  // nothing about blending.
  void Begin() { Add("Begin", 1); }
  void Add(const char* op, float w) {
    // Events that arrive at the same world time are told apart only by their place in this list.
    events.push_back({op, w, world().time().time});
    Log("event " + std::string(op) + " on " + object().name());  // one sequence across objects
  }
  int Count(const std::string& op) const {
    int n = 0;
    // The comparison counts as 0 or 1: after Hit, Step, Hit, Count("Hit") is 2, and an op that
    // never came gives 0.
    for (auto& e : events) n += e.op == op;
    return n;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& e : events) out.push_back(e.op);
    return out;
  }
  // These strings are the ones the clips in kTestController name under "op", so renaming one means
  // changing both places.
  static void Reflect(TypeBuilder<EventRecorder>& t) {
    t.Op("Hit", &EventRecorder::Hit)
        .Op("Hit2", &EventRecorder::Hit2)
        .Op("End", &EventRecorder::End)
        .Op("Step", &EventRecorder::Step)
        .Op("Begin", &EventRecorder::Begin);
  }
};

inline void RegisterAnimTestTypes(Registry& r) {
  RegisterAnimTypes(r);
  r.Add<EventRecorder>("EventRecorder");
}

// Arm: Swing holds it forward (pitch -90), Wave holds it out to the side (roll 60). Leg: Swing 30.
inline const char* kTestController = R"({
  "parameters": [
    {"name": "Go", "type": "trigger"}, {"name": "Other", "type": "trigger"}, {"name": "Take", "type": "trigger"},
    {"name": "Fast", "type": "bool"}, {"name": "Speed", "type": "float", "default": 0},
    {"name": "Mix", "type": "float", "default": 0}, {"name": "Rate", "type": "float", "default": 1}
  ],
  "clips": {
    "Rest": {"length": 1, "loop": true, "bones": {"Arm": {"rot": [[0, 0, 0, 0], [1, 0, 0, 0]]},
             "Leg": {"rot": [[0, 0, 0, 0], [1, 0, 0, 0]]}, "Body": {"pos": [[0, 0, 0, 0], [1, 0, 0, 0]]}}},
    "Swing": {"length": 1, "bones": {"Arm": {"rot": [[0, -90, 0, 0], [1, -90, 0, 0]]},
              "Leg": {"rot": [[0, 30, 0, 0], [1, 30, 0, 0]]}},
              "events": [{"t": 1.0, "op": "End"}, {"t": 0.25, "op": "Hit"}, {"t": 0.75, "op": "Hit2"}]},
    "Wave": {"length": 1, "loop": true, "bones": {"Arm": {"rot": [[0, 0, 0, 60], [1, 0, 0, 60]]}}},
    "Walk": {"length": 1, "loop": true, "bones": {"Leg": {"rot": [[0, -40, 0, 0], [0.5, 40, 0, 0], [1, -40, 0, 0]]}},
             "events": [{"t": 0.5, "op": "Step"}]},
    "Run": {"length": 0.5, "loop": true, "bones": {"Leg": {"rot": [[0, -80, 0, 0], [0.5, 80, 0, 0], [1, -80, 0, 0]]}},
            "events": [{"t": 0.5, "op": "Step"}]},
    "Mark": {"length": 1, "bones": {"Arm": {"rot": [[0, -45, 0, 0], [1, -45, 0, 0]]},
             "Body": {"pos": [[0, 0, 0, 0], [1, 0, 1, 0]]}}, "events": [{"t": 0, "op": "Begin"}]}
  },
  "layers": [
    {"name": "Base", "default": "Idle",
     "states": [{"name": "Idle", "clip": "Rest"}, {"name": "Attack", "clip": "Swing"},
                {"name": "Move", "blend": "Mix", "speedParam": "Rate",
                 "motions": [{"clip": "Walk", "threshold": 0, "scaled": true}, {"clip": "Run", "threshold": 1, "scaled": true}]},
                {"name": "Marked", "clip": "Mark"}, {"name": "Busy", "clip": "Rest"}],
     "transitions": [
       {"from": "Idle", "to": "Attack", "when": [["Go"]], "duration": 0},
       {"from": "Attack", "to": "Idle", "exitTime": 0.8, "duration": 0.2},
       {"from": "Idle", "to": "Move", "when": [["Speed", ">", 0.5]], "duration": 0},
       {"from": "Move", "to": "Idle", "when": [["Speed", "<", 0.5]], "duration": 0},
       {"from": "Idle", "to": "Busy", "when": [["Fast", true]], "duration": 0},
       {"from": "Busy", "to": "Idle", "when": [["Fast", false]], "duration": 0}
     ]},
    {"name": "Overlay", "weight": 0, "default": "Empty",
     "states": [{"name": "Empty"}, {"name": "Wave", "clip": "Wave"}],
     "transitions": [{"from": "Empty", "to": "Wave", "when": [["Other"]], "duration": 0}]},
    {"name": "Grab", "weight": 0, "default": "Empty",
     "states": [{"name": "Empty"}, {"name": "Hold", "clip": "Wave"}],
     "transitions": [{"from": "Any", "to": "Hold", "when": [["Take"]], "duration": 0.1}]}
  ]
})";

/// The rig and its graph, ready to step.
struct Rig {
  // A failed parse does not stop construction: error takes the loader's message and the objects
  // are still built. A test that passes its own text should check that error is empty before
  // stepping.
  explicit Rig(TestWorld& tw, const char* controllerText = kTestController) : world(tw.world()) {
    ControllerLoad load = ParseController(controllerText, "test.json", "test", world.registry());
    if (!load.controller) error = load.error;
    world.ensureSystem<AnimSystem>().AddController("test", load.controller);
    root = &tw.Make("Rig");
    // The names Body, Arm and Leg must stay as the clips spell them under "bones". Positions are
    // relative to the parent: with Body unrotated at height 1, Arm sits at (0.3, 1.5, 0) and Leg
    // at (0.1, 0.5, 0) in the root's space.
    body = &tw.Make("Body", root);
    body->setLocalPosition({0, 1, 0});
    arm = &tw.Make("Arm", body);
    arm->setLocalPosition({0.3f, 0.5f, 0});
    leg = &tw.Make("Leg", body);
    leg->setLocalPosition({0.1f, -0.5f, 0});
    // Shares the root with the graph, so its log lines read like "event Hit on Rig".
    recorder = root->AddComponent<EventRecorder>();
    graph = root->AddComponent<AnimationGraph>();
    // Has to equal the key given to AddController above.
    graph->Controller = "test";
  }
  // Borrowed from the TestWorld, which must outlive the Rig.
  World& world;
  std::string error;
  SceneObject* root = nullptr;
  SceneObject* body = nullptr;
  SceneObject* arm = nullptr;
  SceneObject* leg = nullptr;
  EventRecorder* recorder = nullptr;
  AnimationGraph* graph = nullptr;
};

}  // namespace ka::testing

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/routine_scheduler.h"
#include "platform/core/world.h"
#include "testkit/test_world.h"

namespace ka {
namespace {

using testing::TestWorld;

class Timer : public Component {
 public:
  std::vector<float> marks;
  Routine Ticks(float every, int count) {
    for (int i = 0; i < count; ++i) {
      co_await Wait(every);
      marks.push_back(world().time().time);
    }
  }
  Routine Frames(int count) {
    for (int i = 0; i < count; ++i) {
      co_await NextFrame();
      marks.push_back(static_cast<float>(world().time().frameCount));
    }
  }
};

TEST(Routines, WaitResumesInFirstFrameAtOrAfterDeadline) {
  TestWorld tw;
  auto* t = tw.Make("T").AddComponent<Timer>();
  t->StartRoutine(t->Ticks(0.25f, 2));
  tw.StepSeconds(1.0f, 0.1f);
  ASSERT_EQ(t->marks.size(), 2u);
  EXPECT_NEAR(t->marks[0], 0.3f, 1e-4f);  // 0.25 falls between frames at 0.2 and 0.3
  EXPECT_NEAR(t->marks[1], 0.6f, 1e-4f);  // counted from the resume at 0.3
}

TEST(Routines, ExactDeadlineResumesInThatFrame) {
  TestWorld tw;
  auto* t = tw.Make("T").AddComponent<Timer>();
  t->StartRoutine(t->Ticks(0.1f, 1));
  tw.Step(6, 1.0f / 60.0f);
  ASSERT_EQ(t->marks.size(), 1u) << "six frames of 1/60 s reach 0.1 s despite float drift";
}

TEST(Routines, HaltAtTimeScaleZeroAndStretchInSlowMotion) {
  TestWorld tw;
  auto* t = tw.Make("T").AddComponent<Timer>();
  tw->time().timeScale = 0;
  t->StartRoutine(t->Ticks(0.5f, 1));
  tw.StepSeconds(10.0f, 0.1f);
  EXPECT_TRUE(t->marks.empty());
  tw->time().timeScale = 0.075f;
  // 0.5 s of game time at 0.075 take about 6.7 s of real time.
  tw.StepSeconds(6.5f, 0.1f);
  EXPECT_TRUE(t->marks.empty());
  tw.StepSeconds(0.3f, 0.1f);
  EXPECT_EQ(t->marks.size(), 1u);
}

TEST(Routines, NextFrameRunsOncePerFrameEvenWhenPaused) {
  TestWorld tw;
  auto* t = tw.Make("T").AddComponent<Timer>();
  tw->time().timeScale = 0;
  t->StartRoutine(t->Frames(3));
  tw.Step(5);
  EXPECT_EQ(t->marks, (std::vector<float>{1, 2, 3}));
}

TEST(Routines, StopByHandleAndEndWithDeactivation) {
  TestWorld tw;
  auto& o = tw.Make("T");
  auto* t = o.AddComponent<Timer>();
  RoutineHandle a = t->StartRoutine(t->Ticks(0.1f, 100));
  RoutineHandle b = t->StartRoutine(t->Ticks(0.1f, 100));
  tw.StepSeconds(0.3f, 0.1f);
  EXPECT_EQ(t->marks.size(), 6u);
  t->StopRoutine(a);
  EXPECT_FALSE(a) << "stopping clears the handle";
  EXPECT_TRUE(t->IsRunning(b));
  tw.StepSeconds(0.2f, 0.1f);
  EXPECT_EQ(t->marks.size(), 8u);
  o.SetActive(false);
  EXPECT_FALSE(t->IsRunning(b)) << "deactivation ends the object's routines";
  o.SetActive(true);
  tw.StepSeconds(1.0f, 0.1f);
  EXPECT_EQ(t->marks.size(), 8u);
}

TEST(Routines, DisablingTheComponentKeepsItsRoutines) {
  TestWorld tw;
  auto* t = tw.Make("T").AddComponent<Timer>();
  t->StartRoutine(t->Ticks(0.1f, 3));
  t->setEnabled(false);
  tw.StepSeconds(0.5f, 0.1f);
  EXPECT_EQ(t->marks.size(), 3u);
}

class SelfStopper : public Component {
 public:
  RoutineHandle h;
  int steps = 0;
  Routine Body() {
    for (;;) {
      ++steps;
      if (steps == 2) StopRoutine(h);
      co_await NextFrame();
    }
  }
};

TEST(Routines, RoutineMayStopItself) {
  TestWorld tw;
  auto* s = tw.Make("S").AddComponent<SelfStopper>();
  s->h = s->StartRoutine(s->Body());
  RoutineHandle copy = s->h;
  tw.Step(5);
  EXPECT_EQ(s->steps, 2);
  EXPECT_FALSE(s->IsRunning(copy));
}

TEST(Routines, RemovedObjectEndsItsRoutines) {
  TestWorld tw;
  auto& o = tw.Make("T");
  auto* t = o.AddComponent<Timer>();
  RoutineHandle h = t->StartRoutine(t->Ticks(0.1f, 100));
  tw->Remove(o);
  tw.Step();
  EXPECT_EQ(tw->routines().runningCount(), 0u);
  (void)h;
}

// A routine that starts another one stays on the call stack while the inner one runs. When the
// inner routine (or anything it calls) ends the outer one's object, the outer routine must run on
// to its next suspension and then be finished by the scheduler, never destroyed in mid-step.
class Nested : public Component {
 public:
  Nested* inner = nullptr;                 ///< where the outer routine starts its inner one
  std::vector<SceneObject*> toDeactivate;  ///< what the innermost routine switches off
  std::vector<std::string>* trace = nullptr;
  int depth = 0;  ///< levels still to start below this one
  bool waitFirst = false;

  Routine Outer() {
    if (waitFirst) co_await NextFrame();
    trace->push_back(object().name() + " before");
    if (inner) {
      inner->depth = depth - 1;
      inner->StartRoutine(inner->depth > 0 ? inner->Outer() : inner->Innermost());
    }
    // Still on the stack of the routine that ended this object: these lines must run safely.
    std::string after = object().name() + " after";
    trace->push_back(after);
    co_await NextFrame();
    trace->push_back(object().name() + " resumed");
  }
  Routine Innermost() {
    trace->push_back(object().name() + " ends the others");
    for (SceneObject* o : toDeactivate) o->SetActive(false);
    co_await NextFrame();
    trace->push_back(object().name() + " resumed");
  }
};

TEST(Routines, NestedRoutineMayEndTheObjectsOfTheRoutinesThatStartedIt) {
  struct Case {
    const char* name;
    int levels;      // routines on the stack when the innermost one acts
    bool waitFirst;  // the outermost one acts when resumed by the scheduler, not when started
  };
  for (const Case& c : {Case{"two, at start", 2, false}, Case{"two, from the scheduler", 2, true},
                        Case{"three, at start", 3, false}}) {
    SCOPED_TRACE(c.name);
    TestWorld tw;
    std::vector<std::string> trace;
    std::vector<Nested*> chain;
    for (int i = 0; i < c.levels; ++i) {
      auto* n = tw.Make(std::string(1, static_cast<char>('A' + i))).AddComponent<Nested>();
      n->trace = &trace;
      if (!chain.empty()) chain.back()->inner = n;
      chain.push_back(n);
    }
    for (int i = 0; i + 1 < c.levels; ++i)
      chain.back()->toDeactivate.push_back(&chain[i]->object());
    chain.front()->depth = c.levels - 1;
    chain.front()->waitFirst = c.waitFirst;
    chain.front()->StartRoutine(chain.front()->Outer());
    tw.Step(4);

    std::vector<std::string> expected;
    for (int i = 0; i + 1 < c.levels; ++i)
      expected.push_back(chain[i]->object().name() + " before");
    expected.push_back(chain.back()->object().name() + " ends the others");
    for (int i = c.levels - 2; i >= 0; --i)
      expected.push_back(chain[i]->object().name() + " after");
    expected.push_back(chain.back()->object().name() + " resumed");
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(tw->routines().runningCount(), 0u);
  }
}

}  // namespace
}  // namespace ka

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ka

#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/routine.h"

namespace ka {

class Component;
struct Time;

/// Runs the routines of one world. Each routine belongs to the component that started it.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAllOf(const Component& owner);
  bool IsRunning(RoutineHandle handle) const;
  /// Resumes every routine whose wait is over (creation order); routines started meanwhile wait
  /// for the next pass.
  void RunDue();
  size_t runningCount() const;

  // Called by the awaiters of the running routine.
  void SuspendFor(uint64_t id, float seconds);
  void SuspendFrame(uint64_t id);

 private:
  struct Entry {
    uint64_t id = 0;
    Component* owner = nullptr;
    Routine::Handle handle;
    double wakeAt = 0;
    uint64_t suspendedFrame = 0;
    bool dead = false;
  };
  Entry* FindEntry(uint64_t id);
  const Entry* FindEntry(uint64_t id) const;
  void Resume(Entry& e);
  void Compact();
  bool OnResumeStack(uint64_t id) const;

  const Time& time_;
  std::vector<Entry> entries_;  // ordered by id
  uint64_t nextId_ = 0;
  // Ids of the routines being resumed, outermost first: a routine that starts another one (or
  // calls anything) stays on the call stack until the inner one suspends, so none of these may be
  // destroyed before control is back in the scheduler.
  std::vector<uint64_t> running_;
  bool needsCompact_ = false;
};

}  // namespace ka

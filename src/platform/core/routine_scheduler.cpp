/*
 * Keeps started coroutines in a list and resumes those whose wait is over. Start takes the
 * coroutine out of its Routine, writes the scheduler and id into its promise and runs it at once;
 * the awaiters use that promise to record when it may wake. Stopping marks an entry dead, and its
 * frame is destroyed at once or, if it is being resumed, by Resume. RunDue erases dead entries at
 * its end.
 */
#include "platform/core/routine_scheduler.h"

#include <algorithm>

#include "platform/core/time.h"

namespace ka {

void Wait::await_suspend(Routine::Handle h) const {
  h.promise().scheduler->SuspendFor(h.promise().id, seconds);
}

void NextFrame::await_suspend(Routine::Handle h) const {
  h.promise().scheduler->SuspendFrame(h.promise().id);
}

RoutineScheduler::~RoutineScheduler() {
  // Start released these handles from their Routine objects, so the entries own the suspended
  // frames.
  for (auto& e : entries_)
    if (e.handle) e.handle.destroy();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  Entry e;
  e.id = ++nextId_;
  e.owner = &owner;
  e.handle = h;
  // Both must be set before the first resume, because a co_await inside the routine reads them.
  h.promise().scheduler = this;
  h.promise().id = e.id;
  entries_.push_back(e);
  // Runs synchronously up to the first wait, like any other call.
  Resume(entries_.back());
  return {e.id};
}

RoutineScheduler::Entry* RoutineScheduler::FindEntry(uint64_t id) {
  // The binary search needs ascending ids: new entries take the next id at the back, and Compact
  // keeps their order.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const Entry& e, uint64_t v) { return e.id < v; });
  return it != entries_.end() && it->id == id ? &*it : nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::FindEntry(uint64_t id) const {
  return const_cast<RoutineScheduler*>(this)->FindEntry(id);
}

void RoutineScheduler::Resume(Entry& e) {
  // The id and handle are copied out because e may dangle once the routine starts another one.
  uint64_t id = e.id;
  running_.push_back(id);
  Routine::Handle h = e.handle;
  // Default for a routine that finishes without waiting again.
  e.wakeAt = 0;
  h.resume();
  running_.pop_back();
  // The vector may have grown while the routine ran: look the entry up again.
  Entry* after = FindEntry(id);
  if (!after) return;
  if (after->dead || h.done()) {
    if (after->handle) after->handle.destroy();
    after->handle = {};
    after->dead = true;
    needsCompact_ = true;
  }
}

void RoutineScheduler::SuspendFor(uint64_t id, float seconds) {
  if (Entry* e = FindEntry(id)) {
    e->wakeAt = time_.preciseTime + seconds;
    // The frame number holds back even a wait of 0 seconds until a later frame.
    e->suspendedFrame = time_.frameCount;
  }
}

void RoutineScheduler::SuspendFrame(uint64_t id) {
  if (Entry* e = FindEntry(id)) {
    e->wakeAt = time_.preciseTime;
    e->suspendedFrame = time_.frameCount;
  }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (!handle) return;
  Entry* e = FindEntry(handle.id);
  if (!e || e->dead) return;
  e->dead = true;
  needsCompact_ = true;
  // A routine on the resume stack (itself, or one that started the routine now running) is
  // destroyed once it suspends (see Resume).
  if (!OnResumeStack(e->id) && e->handle) {
    e->handle.destroy();
    e->handle = {};
  }
}

void RoutineScheduler::StopAllOf(const Component& owner) {
  // Stop marks entries without erasing them, so the index stays valid.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].owner == &owner && !entries_[i].dead) Stop({entries_[i].id});
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  const Entry* e = handle ? FindEntry(handle.id) : nullptr;
  return e && !e->dead;
}

size_t RoutineScheduler::runningCount() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

void RoutineScheduler::RunDue() {
  const uint64_t lastId = nextId_;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    // Ids ascend, so the first one above lastId marks the start of the routines added during this
    // pass.
    if (e.id > lastId) break;
    if (e.dead || e.suspendedFrame >= time_.frameCount) continue;
    // The small tolerance keeps rounding in the time sum from costing a routine an extra frame.
    if (time_.preciseTime + 1e-9 < e.wakeAt) continue;
    Resume(e);
  }
  if (needsCompact_) Compact();
}

bool RoutineScheduler::OnResumeStack(uint64_t id) const {
  return std::find(running_.begin(), running_.end(), id) != running_.end();
}

void RoutineScheduler::Compact() {
  // Erasing now would shift entries under a pass that is still looping. The flag stays set, so a
  // later pass does it.
  if (!running_.empty()) return;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const Entry& e) { return e.dead && !e.handle; }),
                 entries_.end());
  needsCompact_ = false;
}

}  // namespace ka

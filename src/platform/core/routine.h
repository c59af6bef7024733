#pragma once
// Timed routines as C++20 coroutines. A routine is started on a component, waits in scaled game
// time between its steps and ends with its component's object (deactivated or removed).
//
//   Routine StandUpDelay(float delay) {
//     co_await Wait(delay);
//     ...
//   }
//   handle_ = StartRoutine(StandUpDelay(1));
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace ka {

class RoutineScheduler;

/// Identifies a started routine; an empty or finished handle is harmless to stop.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

class Routine {
 public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    uint64_t id = 0;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  /// Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

/// Suspends the routine until the first frame, after the current one, whose scaled time has
/// reached now + seconds.
struct Wait {
  float seconds = 0;
  explicit Wait(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

/// Suspends the routine until the next frame's routine pass.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

}  // namespace ka

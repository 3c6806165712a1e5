// Timed sequences as C++20 coroutines.
//
//   Routine Splash::Load() {
//     co_await Seconds(0.1);
//     ...
//     co_await NextFrame();
//   }
//   start_routine(Load());
//
// A routine runs at once up to its first wait. The world resumes it in the routines step of
// the frame (Seconds, NextFrame) or after rendering (EndOfFrame). It is destroyed when its
// component's node is deactivated or destroyed, or by stop_routine.
#pragma once
#include <coroutine>
#include <exception>
#include <utility>

namespace eng {

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame };

struct WaitRequest {
  WaitKind kind = WaitKind::None;
  double seconds = 0;
};

class Routine {
 public:
  struct promise_type {
    WaitRequest wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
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
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

namespace detail {
struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = request; }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits at least this long of game time; any wait lasts at least one frame.
inline detail::WaitAwaiter Seconds(double s) { return {{WaitKind::Seconds, s}}; }
// Resumes in the routines step of the next frame.
inline detail::WaitAwaiter NextFrame() { return {{WaitKind::NextFrame, 0}}; }
// Resumes after this frame has been rendered (the frame can be read back then).
inline detail::WaitAwaiter EndOfFrame() { return {{WaitKind::EndOfFrame, 0}}; }

// Identifies a started routine, for stop_routine.
struct RoutineId {
  unsigned long long value = 0;
  explicit operator bool() const { return value != 0; }
};

}  // namespace eng

// Base of every scene object (nodes and components) and the weak handle Ref<T> that reads
// as empty once its target is destroyed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace eng {

class Object;

// Shared between an object and every Ref to it; the object clears it when it dies.
struct ObjectHandle {
  Object* target = nullptr;
};

class Object {
 public:
  Object() : handle_(std::make_shared<ObjectHandle>(ObjectHandle{this})), id_(next_id()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() {
    handle_->target = nullptr;
    if (watched_) ++watched_gone_;
  }

  const std::shared_ptr<ObjectHandle>& handle() const { return handle_; }
  // Unique for the run, never reused (unlike addresses).
  uint64_t id() const { return id_; }
  // True from a destroy request until the object is gone at the end of the frame.
  bool destroy_pending() const { return destroy_pending_; }
  // How the object names itself in script output and logs: a node by its path, a component
  // by its node's path and its type ("/Popup@Button").
  virtual std::string describe() const { return "#" + std::to_string(id_); }

  // For code that keeps raw pointers to many objects and walks them often (the tween step):
  // once an object is watched, its end moves watched_gone() on. A walker that finds the count
  // where it was when it last saw all its objects alive knows they still are, without reading
  // a handle for each of them.
  void watch() const { watched_ = true; }
  static uint64_t watched_gone() { return watched_gone_; }

 protected:
  friend class World;
  bool destroy_pending_ = false;

 private:
  mutable bool watched_ = false;
  inline static uint64_t watched_gone_ = 0;
  static uint64_t next_id() {
    static uint64_t counter = 0;
    return ++counter;
  }
  std::shared_ptr<ObjectHandle> handle_;
  uint64_t id_;
};

// Weak reference to a scene object. Empty when never set or once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? target->handle() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : handle_(other.get() ? other.get()->handle() : nullptr) {}

  T* get() const {
    if (!handle_ || !handle_->target) return nullptr;
    return static_cast<T*>(handle_->target);
  }
  // The target as a plain object, for code that does not know T; null once it is gone.
  Object* object() const { return handle_ ? handle_->target : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { handle_.reset(); }

 private:
  std::shared_ptr<ObjectHandle> handle_;
};

}  // namespace eng

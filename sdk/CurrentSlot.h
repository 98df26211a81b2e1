// The process's current instance of one SDK (push messaging, sign-in, surveys, ...): the SDK
// stands for the device's, so it is one per process, made on first use and replaced for a
// scope in tests. Any thread may read or replace it.
#pragma once
#include <memory>
#include <mutex>

namespace sdk {

template <typename T>
class CurrentSlot {
 public:
  using MakeDefault = std::shared_ptr<T> (*)();

  // Constant-initialised (declare it constinit at namespace scope), so a slot is ready before
  // any static initialiser of another file asks for the SDK.
  explicit constexpr CurrentSlot(MakeDefault makeDefault) : makeDefault_(makeDefault) {}
  CurrentSlot(const CurrentSlot&) = delete;
  CurrentSlot& operator=(const CurrentSlot&) = delete;

  // The installed instance; the default, made now, when none is.
  std::shared_ptr<T> Get() {
    std::lock_guard lock(mutex_);
    if (!current_) current_ = makeDefault_();
    return current_;
  }

  // Installs next (null: a fresh default) and returns what was installed (null when nothing
  // was asked for yet).
  std::shared_ptr<T> Swap(std::shared_ptr<T> next) {
    std::lock_guard lock(mutex_);
    std::swap(current_, next);
    if (!current_) current_ = makeDefault_();
    return next;
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<T> current_;
  MakeDefault makeDefault_;
};

}  // namespace sdk

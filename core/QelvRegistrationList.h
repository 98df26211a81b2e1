// One of the loader's static registration lists. It is never missing: once the loader has used
// it up, it is closed, and a late registration is logged and dropped instead of failing.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "core/QelvLog.h"

namespace core {

template <typename Fn>
class QelvRegistrationList {
 public:
  explicit QelvRegistrationList(std::string name) : name_(std::move(name)) {}

  void Add(Fn fn) {
    if (closed_) {
      QelvLog::LogError("[Qelv] loading error: ",
                        "registration into " + name_ + " after the loader finished with it; dropped");
      return;
    }
    items_.push_back(std::move(fn));
  }
  // A copy, so a registrant that registers while the list runs cannot disturb the walk.
  std::vector<Fn> Items() const { return items_; }
  size_t Size() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  bool IsClosed() const { return closed_; }
  const std::string& Name() const { return name_; }

  // Empties the list and refuses later registrations.
  void Close() {
    items_.clear();
    closed_ = true;
  }
  // Back to open and empty, as at process start.
  void Reset() {
    items_.clear();
    closed_ = false;
  }

 private:
  std::string name_;
  std::vector<Fn> items_;
  bool closed_ = false;
};

}  // namespace core

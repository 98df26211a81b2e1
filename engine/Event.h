// Multicast events. Listeners run in subscription order over a snapshot, so a listener
// may subscribe or unsubscribe during a raise; one removed during a raise is not called
// after its removal. A throwing listener is logged and the others still run.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace engine {

using ListenerToken = std::uint64_t;

namespace detail {
struct ConnectionTarget {
  virtual ~ConnectionTarget() = default;
  virtual void Disconnect(ListenerToken token) = 0;
};
}  // namespace detail

// Unsubscribes on destruction. Safe when the event is gone first.
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(std::weak_ptr<detail::ConnectionTarget> target, ListenerToken token)
      : target_(std::move(target)), token_(token) {}
  ScopedConnection(ScopedConnection&& o) noexcept : target_(std::move(o.target_)), token_(o.token_) { o.token_ = 0; }
  ScopedConnection& operator=(ScopedConnection&& o) noexcept {
    if (this != &o) {
      Disconnect();
      target_ = std::move(o.target_);
      token_ = o.token_;
      o.token_ = 0;
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { Disconnect(); }
  void Disconnect() {
    if (token_ != 0)
      if (auto t = target_.lock()) t->Disconnect(token_);
    token_ = 0;
    target_.reset();
  }
  bool Connected() const { return token_ != 0 && !target_.expired(); }

 private:
  std::weak_ptr<detail::ConnectionTarget> target_;
  ListenerToken token_ = 0;
};

// A set of scoped connections torn down together.
class ConnectionList {
 public:
  void Add(ScopedConnection c) { connections_.push_back(std::move(c)); }
  void Clear() { connections_.clear(); }
  size_t Size() const { return connections_.size(); }

 private:
  std::vector<ScopedConnection> connections_;
};

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  explicit Event(bool singleUse = false) : state_(std::make_shared<State>()) { state_->singleUse = singleUse; }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  ListenerToken Add(Handler handler) {
    auto slot = std::make_shared<Slot>();
    slot->token = ++state_->nextToken;
    slot->handler = std::move(handler);
    state_->slots.push_back(slot);
    return slot->token;
  }
  ScopedConnection Connect(Handler handler) {
    ListenerToken t = Add(std::move(handler));
    return ScopedConnection(std::weak_ptr<detail::ConnectionTarget>(state_), t);
  }
  bool Remove(ListenerToken token) { return state_->RemoveToken(token); }
  void Clear() {
    for (auto& s : state_->slots) s->alive = false;
    state_->slots.clear();
    for (auto* snapshot : state_->raising)
      for (auto& s : *snapshot) s->alive = false;
  }
  size_t Count() const { return state_->slots.size(); }
  bool Empty() const { return state_->slots.empty(); }

  void Raise(Args... args) {
    if (state_->slots.empty()) return;  // nobody listens: no snapshot to make
    auto keep = state_;
    std::vector<std::shared_ptr<Slot>> snapshot;
    if (keep->singleUse) snapshot.swap(keep->slots);  // dropped now, yet still removable until called
    else snapshot = keep->slots;
    RaisingScope scope(*keep, snapshot, keep->singleUse);
    for (auto& slot : snapshot) {
      if (!slot->alive) continue;
      try {
        slot->handler(args...);
      } catch (...) {
        Log::CurrentException("event listener");
      }
    }
  }
  void operator()(Args... args) { Raise(args...); }

 private:
  struct Slot {
    ListenerToken token = 0;
    Handler handler;
    bool alive = true;
  };
  struct State : detail::ConnectionTarget {
    std::vector<std::shared_ptr<Slot>> slots;
    // The snapshots of the raises under way; a single-use event's listeners live only there.
    std::vector<std::vector<std::shared_ptr<Slot>>*> raising;
    ListenerToken nextToken = 0;
    bool singleUse = false;
    bool RemoveToken(ListenerToken token) {
      for (auto it = slots.begin(); it != slots.end(); ++it)
        if ((*it)->token == token) {
          (*it)->alive = false;
          slots.erase(it);
          return true;
        }
      if (singleUse)
        for (auto* snapshot : raising)
          for (auto& s : *snapshot)
            if (s->token == token && s->alive) {
              s->alive = false;
              return true;
            }
      return false;
    }
    void Disconnect(ListenerToken token) override { RemoveToken(token); }
  };
  // Only single-use raises need it: the others' listeners stay in slots.
  struct RaisingScope {
    State& state;
    bool active;
    RaisingScope(State& s, std::vector<std::shared_ptr<Slot>>& snapshot, bool on) : state(s), active(on) {
      if (active) s.raising.push_back(&snapshot);
    }
    ~RaisingScope() {
      if (active) state.raising.pop_back();
    }
    RaisingScope(const RaisingScope&) = delete;
    RaisingScope& operator=(const RaisingScope&) = delete;
  };
  std::shared_ptr<State> state_;
};

// Listeners are dropped right after each raise.
template <typename... Args>
class SingleUseEvent : public Event<Args...> {
 public:
  SingleUseEvent() : Event<Args...>(true) {}
};

}  // namespace engine

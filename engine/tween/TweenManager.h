// The engine's tween service: owns every tween and sequence, advances the top-level ones once
// per frame after the frame's updates (a tween made during a frame starts in the next one),
// and kills tweens whose target died. Reached through Tweens and the handles.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenPlug.h"

namespace engine {

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  static TweenManager& Get();
  static TweenManager* Find();  // null when no engine runs or no tween was ever made

  std::uint64_t CreateTween(std::unique_ptr<ITweenPlug> plug, float duration, Object* target);
  std::uint64_t CreateSequence();

  struct Node;
  Node* Lookup(std::uint64_t id);
  const Node* Lookup(std::uint64_t id) const;

  void Kill(std::uint64_t id, bool complete);
  void Complete(std::uint64_t id);
  // Kills the top-level tweens whose target is the object, or a component of it when it is a
  // game object; returns how many.
  int KillTarget(const Object* target, bool complete);
  void KillAll();
  int CountTarget(const Object* target) const;
  // Top-level tweens and sequences alive.
  int ActiveCount() const;

  bool Append(std::uint64_t seq, std::uint64_t child);
  bool Join(std::uint64_t seq, std::uint64_t child);
  bool Insert(std::uint64_t seq, double at, std::uint64_t child);
  void AppendInterval(std::uint64_t seq, double seconds);
  void InsertCallback(std::uint64_t seq, std::optional<double> at, bool join, std::function<void()> fn);

  // Advances every top-level tween by one frame of the current engine.
  void Update();

  struct Child {
    double at = 0;
    std::uint64_t node = 0;           // 0 for a callback
    std::function<void()> callback;
    bool reached = false;
    double lastElapsed = -1;
  };
  struct Node {
    std::uint64_t id = 0;
    bool isSequence = false;
    std::unique_ptr<ITweenPlug> plug;
    double duration = 0;
    double delay = 0;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    std::optional<float> easeParam;
    std::optional<float> easePeriod;
    bool unscaled = false;
    bool hasTarget = false;
    Ref<Object> target;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
    // Sequences.
    std::vector<Child> children;
    double lastInsert = 0;
    double prevLocal = -1;
    double cbFrom = -1;  // callbacks after this time fire on the way forward
    // State.
    std::uint64_t parent = 0;
    std::uint64_t createdFrame = 0;
    double elapsed = 0;  // since creation, the delay included (top-level)
    int lastLoop = 0;
    double lastE = -1;  // the elapsed time last rendered
    bool started = false;
    bool paused = false;
    bool killed = false;
    double Span() const;  // delay + all loops; infinite for endless
  };

 private:
  void Render(Node& n, double elapsed);
  void RenderLocal(Node& n, double local);
  void Finish(Node& n);
  void Destroy(std::uint64_t id, bool runKillCallback);
  bool Adopt(Node& seq, std::uint64_t child, double at);
  void Call(const std::function<void()>& fn, const char* what);

  std::unordered_map<std::uint64_t, std::unique_ptr<Node>> nodes_;
  std::vector<std::uint64_t> top_;  // top-level, in creation order
  std::uint64_t nextId_ = 0;
  ListenerToken system_ = 0;
  bool updating_ = false;
};

}  // namespace engine

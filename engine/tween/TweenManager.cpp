/*
 * Runs tweens and sequences from one table of nodes keyed by id. Each frame Update adds time to
 * the top-level nodes; Render turns a node's elapsed time into a loop and a position, and
 * RenderLocal applies that to the plug or passes it down to a sequence's children, which are
 * rendered the same way. User callbacks can run in the middle of this and kill or create tweens,
 * so the code checks the killed flag after them and walks copies of the top-level list. Killing
 * only marks a node; Update erases it at its end.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A frame that passes over more loop ends than this reports only this many.
constexpr int kMaxStepCallbacksPerFrame = 100;

// Loops count from 0, so a yoyo runs loops 0 and 2 forwards and 1 and 3 backwards.
bool Reversed(const TweenManager::Node& n, int loop) { return n.loopType == LoopType::Yoyo && (loop % 2) == 1; }

// One way only: asking for a game object finds tweens on its components, but asking for a
// component does not find tweens on its game object.
bool Matches(const TweenManager::Node& n, const Object* target) {
  if (!n.hasTarget) return false;
  Object* t = n.target.Get();
  if (!t) return false;
  if (t == target) return true;
  if (auto* go = dynamic_cast<const GameObject*>(target))
    if (auto* c = dynamic_cast<Component*>(t)) return c->gameObject() == go;
  return false;
}
}  // namespace

double TweenManager::Node::Span() const {
  if (loops < 0) return kInfinity;
  // The delay counts once, not per loop: delay 0.5, duration 2 and three loops give 6.5.
  return delay + duration * loops;
}

TweenManager::TweenManager() {
  system_ = Engine::Current().AddSystem(SystemPhase::AfterUpdate, [this] { Update(); });
}

TweenManager::~TweenManager() {
  // The registered function holds this object's address, so it must go before the object does, if
  // an engine is still there.
  if (Engine* e = Engine::CurrentOrNull()) e->RemoveSystem(SystemPhase::AfterUpdate, system_);
}

TweenManager& TweenManager::Get() { return Engine::Current().Service<TweenManager>(); }

TweenManager* TweenManager::Find() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->FindService<TweenManager>() : nullptr;
}

// May return a killed node that is not erased yet; callers test the flag.
TweenManager::Node* TweenManager::Lookup(std::uint64_t id) {
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : it->second.get();
}

const TweenManager::Node* TweenManager::Lookup(std::uint64_t id) const {
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : it->second.get();
}

std::uint64_t TweenManager::CreateTween(std::unique_ptr<ITweenPlug> plug, float duration, Object* target) {
  auto n = std::make_unique<Node>();
  // Counting up before use keeps 0 free to mean no tween.
  n->id = ++nextId_;
  n->plug = std::move(plug);
  n->duration = std::max(0.0f, duration);
  if (target) {
    n->hasTarget = true;
    n->target = Ref<Object>(target);
  }
  n->createdFrame = Engine::Current().time().frameCount;
  // Read before the node is moved into the table, which leaves n empty.
  std::uint64_t id = n->id;
  nodes_.emplace(id, std::move(n));
  top_.push_back(id);
  return id;
}

std::uint64_t TweenManager::CreateSequence() {
  // Starts with zero length; adding children, intervals and callbacks stretches it.
  std::uint64_t id = CreateTween(nullptr, 0, nullptr);
  Node* n = Lookup(id);
  n->isSequence = true;
  n->ease = Ease::Linear;
  return id;
}

void TweenManager::Call(const std::function<void()>& fn, const char* what) {
  if (!fn) return;
  // An exception is logged and stops here, so one failing callback does not cut short the frame
  // for the other tweens.
  try {
    fn();
  } catch (...) {
    Log::CurrentException(what);
  }
}

// ------------------------------------------------------------------ timeline

void TweenManager::Render(Node& n, double e) {
  if (n.killed) return;
  const bool rewound = e < n.lastE;
  n.lastE = e;
  if (e < n.delay) {
    // Only a nested tween goes back before its start: its sequence restarted. Its values
    // rewind without firing callbacks; they fire again when the sequence reaches it.
    if (n.started) {
      n.lastLoop = 0;
      // No callback time lies above infinity, so a nested sequence rewinds silently; the -1
      // afterwards arms its callbacks again.
      n.cbFrom = kInfinity;
      RenderLocal(n, 0);
      n.cbFrom = -1;
    }
    return;
  }
  const double a = e - n.delay;
  // Start values are captured when the delay ends, not at creation. The flag survives a rewind, so
  // a replay reuses those values and the start callback runs once.
  if (!n.started) {
    n.started = true;
    if (n.plug) n.plug->Capture();
    n.cbFrom = -1;
    Call(n.onStart, "tween start callback");
    if (n.killed) return;
  }
  const double d = n.duration;
  int loop = 0;
  double pos = 0;
  if (d <= 0) {
    // With no length all loops pass at once: three loops go straight to index 2.
    loop = n.loops < 0 ? 0 : std::max(0, n.loops - 1);
  } else if (n.loops >= 0 && a >= d * n.loops) {
    loop = n.loops - 1;
    pos = d;
  } else {
    double q = std::floor(a / d);
    // Capped so that a huge quotient on an endless tween still fits an int.
    loop = static_cast<int>(std::min(q, 1e9));
    pos = a - q * d;
  }

  if (loop > n.lastLoop) {
    // The loop in progress ends where it ends; the loops passed over show nothing.
    if (d > 0) RenderLocal(n, Reversed(n, n.lastLoop) ? 0 : d);
    if (n.killed) return;
    int passed = std::min(loop - n.lastLoop, kMaxStepCallbacksPerFrame);
    for (int i = 0; i < passed; ++i) {
      Call(n.onStepComplete, "tween step callback");
      if (n.killed) return;
    }
    // A forward loop begins at -1 so that a callback at time 0 fires; a backward loop is muted.
    n.cbFrom = Reversed(n, loop) ? kInfinity : -1;
  } else if (loop < n.lastLoop || rewound) {
    n.cbFrom = Reversed(n, loop) ? kInfinity : -1;
  }
  n.lastLoop = loop;
  // For a yoyo with d = 2 and a = 2.5, loop is 1 and pos 0.5, so the position shown is 1.5.
  double local = Reversed(n, loop) ? (d > 0 ? d - pos : 0) : pos;
  RenderLocal(n, local);
  if (n.killed) return;
  Call(n.onUpdate, "tween update callback");
}

void TweenManager::RenderLocal(Node& n, double local) {
  const double d = n.duration;
  if (!n.isSequence) {
    if (!n.plug) return;
    // A tween with no length shows its end value at once.
    float t = d > 0 ? static_cast<float>(local / d) : 1.0f;
    try {
      n.plug->Apply(EaseValue(n.ease, t, n.easeParam, n.easePeriod));
    } catch (...) {
      Log::CurrentException("tween");
      Destroy(n.id, true);  // a plug that throws once throws every frame
    }
    return;
  }
  double tl = local;
  // A sequence's ease bends its whole timeline, on top of the eases its children have.
  if (n.ease != Ease::Linear && d > 0) tl = EaseValue(n.ease, static_cast<float>(local / d), n.easeParam, n.easePeriod) * d;
  const bool backwards = tl < n.prevLocal;
  // A started sequence takes no more children, so the count and the references into the vector
  // hold while callbacks run.
  const size_t count = n.children.size();
  for (size_t k = 0; k < count; ++k) {
    // Going back, the later tweens rewind first so the earlier ones leave their values.
    Child& c = n.children[backwards ? count - 1 - k : k];
    if (!c.node) continue;
    Node* ch = Lookup(c.node);
    if (!ch || ch->killed) continue;
    // A child whose plug is no longer alive is skipped; the rest of the sequence plays on.
    if (ch->plug && !ch->plug->Alive()) continue;
    if (tl < c.at) {
      // Rewinds a child once when the time falls before its start; children never reached are left
      // alone.
      if (c.reached && c.lastElapsed != 0) {
        c.lastElapsed = 0;
        Render(*ch, 0);
      }
    } else {
      // A long frame still lands the child on its exact end: at 1 with span 2, time 5 gives 2, not
      // 4.
      double ce = std::min(tl - c.at, ch->Span());
      c.reached = true;
      // The initial -1 lets the first render through even at 0. After that a finished child stops
      // writing, so it does not overwrite a later tween of the same value.
      if (ce != c.lastElapsed) {
        c.lastElapsed = ce;
        Render(*ch, ce);
      }
    }
    if (n.killed) return;
  }
  // Callbacks fire once per forward pass, in timeline order.
  for (size_t k = 0; k < n.children.size(); ++k) {
    Child& c = n.children[k];
    if (c.node || !c.callback) continue;
    // The range excludes its start: moving from 0.4 to 0.6 fires a callback at 0.5 but not again
    // the one at 0.4.
    if (c.at > n.cbFrom && c.at <= tl) Call(c.callback, "sequence callback");
    if (n.killed) return;
  }
  if (tl > n.cbFrom) n.cbFrom = tl;
  n.prevLocal = tl;
}

void TweenManager::Finish(Node& n) {
  // Render reports only the loops before the last; this reports the last one, so three loops give
  // two calls there and one here.
  Call(n.onStepComplete, "tween step callback");
  if (n.killed) return;
  Call(n.onComplete, "tween complete callback");
  Destroy(n.id, true);
}

void TweenManager::Update() {
  Engine& engine = Engine::Current();
  const TimeState& time = engine.time();
  updating_ = true;
  // Callbacks may add or adopt tweens and so change top_ during the loop; ids in a copy stay
  // usable.
  std::vector<std::uint64_t> snapshot = top_;
  for (std::uint64_t id : snapshot) {
    Node* n = Lookup(id);
    if (!n || n->killed || n->parent || n->paused) continue;
    if (n->createdFrame == time.frameCount) continue;  // starts with the next frame
    // An empty reference counts as a death only if a target was set.
    if ((n->hasTarget && !n->target) || (n->plug && !n->plug->Alive())) {
      Destroy(id, true);
      continue;
    }
    n->elapsed += n->unscaled ? time.unscaledDeltaTime : time.deltaTime;
    const double span = n->Span();
    const bool done = n->elapsed >= span;
    // Clamped so that the final render shows the exact end, however long the frame was.
    if (done) n->elapsed = span;
    Render(*n, n->elapsed);
    n = Lookup(id);
    if (n && !n->killed && done) Finish(*n);
  }
  updating_ = false;
  // Killed nodes are freed here, never while one of their callbacks may still be running.
  std::vector<std::uint64_t> dead;
  for (auto& [id, node] : nodes_)
    if (node->killed) dead.push_back(id);
  for (std::uint64_t id : dead) nodes_.erase(id);
  // Must follow the erasing above: a freed node is recognised by its failed lookup.
  top_.erase(std::remove_if(top_.begin(), top_.end(),
                            [this](std::uint64_t id) {
                              const Node* n = Lookup(id);
                              return !n || n->parent != 0;
                            }),
             top_.end());
}

// ------------------------------------------------------------------ control

void TweenManager::Destroy(std::uint64_t id, bool runKillCallback) {
  Node* n = Lookup(id);
  if (!n || n->killed) return;
  // Set before any callback runs, so a kill callback that kills the same tween again returns at
  // once.
  n->killed = true;
  for (const Child& c : n->children)
    if (c.node) Destroy(c.node, false);
  if (runKillCallback) Call(n->onKill, "tween kill callback");
}

void TweenManager::Kill(std::uint64_t id, bool complete) {
  if (complete) {
    Complete(id);
    return;
  }
  Destroy(id, true);
}

void TweenManager::Complete(std::uint64_t id) {
  Node* n = Lookup(id);
  // A nested tween is refused, as its sequence sets its time.
  if (!n || n->killed || n->parent) return;
  double end = n->Span();
  if (!std::isfinite(end)) end = n->delay + n->duration * (n->lastLoop + 1);
  n->elapsed = end;
  // Also works on a tween still in its delay: this render captures its values and runs its start
  // callback first.
  Render(*n, end);
  n = Lookup(id);
  if (n && !n->killed) Finish(*n);
}

int TweenManager::KillTarget(const Object* target, bool complete) {
  if (!target) return 0;
  int count = 0;
  // Only a sequence's own target is compared, not those of its children.
  std::vector<std::uint64_t> snapshot = top_;
  for (std::uint64_t id : snapshot) {
    Node* n = Lookup(id);
    if (!n || n->killed || n->parent || !Matches(*n, target)) continue;
    Kill(id, complete);
    ++count;
  }
  return count;
}

void TweenManager::KillAll() {
  // Tweens that kill callbacks create during this loop are not in the copy and live on.
  std::vector<std::uint64_t> snapshot = top_;
  for (std::uint64_t id : snapshot) Destroy(id, true);
}

int TweenManager::CountTarget(const Object* target) const {
  int count = 0;
  for (std::uint64_t id : top_) {
    const Node* n = Lookup(id);
    if (n && !n->killed && !n->parent && Matches(*n, target)) ++count;
  }
  return count;
}

int TweenManager::ActiveCount() const {
  int count = 0;
  for (std::uint64_t id : top_) {
    const Node* n = Lookup(id);
    // Killed nodes can stay listed until the next update, so they are left out here.
    if (n && !n->killed && !n->parent) ++count;
  }
  return count;
}

// ------------------------------------------------------------------ sequences

bool TweenManager::Adopt(Node& seq, std::uint64_t child, double at) {
  Node* ch = Lookup(child);
  if (!seq.isSequence || seq.killed) return false;
  // A nested sequence's length is already counted in its parent's duration.
  if (seq.started || seq.parent) {
    Log::Error("tween: a sequence that has started or is nested takes no more tweens");
    return false;
  }
  if (!ch || ch->killed) {
    Log::Error("tween: cannot add a killed tween to a sequence");
    return false;
  }
  // Together with the check on the sequence's own parent, this keeps nesting a tree: a sequence
  // cannot end up inside itself.
  if (ch->id == seq.id || ch->parent || ch->started) {
    Log::Error("tween: a tween joins one sequence, before it has started");
    return false;
  }
  // An infinite span would make the sequence's duration infinite too.
  if (ch->loops < 0) {
    Log::Warning("tween: an endless tween plays once inside a sequence");
    ch->loops = 1;
  }
  ch->parent = seq.id;
  ch->paused = false;
  // Off the top-level list, so that only the sequence advances it.
  top_.erase(std::remove(top_.begin(), top_.end(), child), top_.end());
  Child c;
  c.at = std::max(0.0, at);
  c.node = child;
  seq.children.push_back(std::move(c));
  seq.lastInsert = std::max(0.0, at);
  // The duration is the latest end among the children: at 0.5, a span of 2 stretches a 1 s
  // sequence to 2.5, while a span of 0.2 leaves it at 1.
  seq.duration = std::max(seq.duration, std::max(0.0, at) + ch->Span());
  return true;
}

bool TweenManager::Append(std::uint64_t seq, std::uint64_t child) {
  Node* s = Lookup(seq);
  return s && Adopt(*s, child, s->duration);
}

bool TweenManager::Join(std::uint64_t seq, std::uint64_t child) {
  Node* s = Lookup(seq);
  // After appending 1 s and 2 s tweens the last insert time is 1, so a joined tween starts there,
  // beside the second.
  return s && Adopt(*s, child, s->lastInsert);
}

bool TweenManager::Insert(std::uint64_t seq, double at, std::uint64_t child) {
  Node* s = Lookup(seq);
  return s && Adopt(*s, child, at);
}

void TweenManager::AppendInterval(std::uint64_t seq, double seconds) {
  Node* s = Lookup(seq);
  if (!s || s->killed || !s->isSequence || s->started) return;
  // The last insert time stays put, so a Join after an interval still lines up with the previous
  // tween.
  s->duration += std::max(0.0, seconds);
}

void TweenManager::InsertCallback(std::uint64_t seq, std::optional<double> at, bool join, std::function<void()> fn) {
  Node* s = Lookup(seq);
  if (!s || s->killed || !s->isSequence || s->started) return;
  Child c;
  // A callback does not move the last insert time, so a later Join ignores it.
  c.at = std::max(0.0, join ? s->lastInsert : at.value_or(s->duration));
  c.callback = std::move(fn);
  s->duration = std::max(s->duration, c.at);
  s->children.push_back(std::move(c));
}

}  // namespace engine

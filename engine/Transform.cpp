/*
 * Stores each pose as local position, rotation and scale, and derives world values by walking up
 * the parents. The setters convert to local space, store, then call MarkChanged, which dirties
 * cached matrices down the subtree and queues watched objects for TakeChanged. A ParentNode, made
 * when the child list is first needed for writing, caches the world matrix; a transform without
 * one computes it on each call. Reparenting and reordering update the child or root lists and the
 * sibling stamps, then tell the engine through NoteReordered.
 */
#include "engine/Transform.h"

#include <algorithm>
#include <type_traits>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RunState.h"
#include "engine/Scene.h"

namespace engine {

namespace {
// The run's queues of watched objects that moved, one per channel.
struct TransformWatchRun {
  std::vector<Ref<GameObject>> queues[kTransformWatchChannels];
};

// The channel is a single bit whose position is the queue index: value 4 shifts down twice, giving
// queue 2.
std::vector<Ref<GameObject>>& Queue(TransformWatch channel) {
  int index = 0;
  for (auto bits = static_cast<std::uint8_t>(channel); bits > 1; bits >>= 1) ++index;
  return RunState<TransformWatchRun>().queues[index];
}
}  // namespace

// Takes the whole queue and leaves an empty one. The objects' queuedMask_ bits are not touched
// here, and an object joins the queue again only after its bit is cleared.
std::vector<Ref<GameObject>> Transform::TakeChanged(TransformWatch channel) {
  std::vector<Ref<GameObject>> out;
  out.swap(Queue(channel));
  return out;
}

void Transform::MarkChanged() {
  if (node_) node_->worldDirty = true;
  hasChanged = true;
  ++version_;
  if (watchMask_) {
    for (int i = 0; i < kTransformWatchChannels; ++i) {
      auto bit = static_cast<std::uint8_t>(1u << i);
      // One entry per channel while the queued bit is set: with watch mask 5 and queued mask 1,
      // only channel 2 gets a new entry.
      if ((watchMask_ & bit) && !(queuedMask_ & bit)) {
        queuedMask_ |= bit;
        Queue(static_cast<TransformWatch>(bit)).push_back(Ref<GameObject>(&gameObject()));
      }
    }
  }
  // No early stop at an already dirty child: each descendant's version and watch queues must
  // record this move too.
  if (node_)
    for (Transform* c : node_->children) c->MarkChanged();
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkChanged();
}

void Transform::SetLocalRotation(Quat q) {
  localRotation_ = q.Normalized();
  localEuler_ = localRotation_.EulerAngles();
  MarkChanged();
}

// Keeps the caller's angles as given, so 370 stays 370, where the quaternion setters replace them
// with angles derived from the rotation.
void Transform::SetLocalEulerAngles(Vec3 degrees) {
  localEuler_ = degrees;
  localRotation_ = Quat::Euler(degrees);
  MarkChanged();
}

void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkChanged();
}

void Transform::SetLocalPositionAndRotation(Vec3 p, Quat q) {
  localPosition_ = p;
  localRotation_ = q.Normalized();
  localEuler_ = localRotation_.EulerAngles();
  MarkChanged();
}

Mat4 Transform::localToWorldMatrix() const {
  // A clean cache can be used because MarkChanged on any ancestor dirties it.
  if (node_ && !node_->worldDirty) return node_->world;
  Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
  Mat4 world = parent_ ? parent_->localToWorldMatrix() * local : local;
  if (node_) {
    node_->world = world;
    node_->worldDirty = false;
  }
  return world;
}

std::vector<Transform*>& Transform::MutableChildren() {
  if (!node_) node_ = std::make_unique<ParentNode>();
  return node_->children;
}

const std::vector<Transform*>& Transform::NoChildren() {
  static const std::vector<Transform*> none;
  return none;
}

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  const Mat4& m = localToWorldMatrix();
  return {m.m[12], m.m[13], m.m[14]};
}

Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

// Per-axis product up the chain, ignoring rotation: local 3 under a parent of 2 gives 6.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = Vec3::Scale(s, p->localScale_);
  return s;
}

void Transform::SetPosition(Vec3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  MarkChanged();
}

void Transform::SetRotation(Quat q) {
  // World rotation is parent times local, so the parent's inverse on the left leaves the local
  // part.
  Quat local = parent_ ? parent_->rotation().Inverse() * q : q;
  localRotation_ = local.Normalized();
  localEuler_ = localRotation_.EulerAngles();
  MarkChanged();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Quat local = parent_ ? parent_->rotation().Inverse() * q : q;
  localRotation_ = local.Normalized();
  localEuler_ = localRotation_.EulerAngles();
  MarkChanged();
}

void Transform::Translate(Vec3 delta, bool worldSpace) {
  if (worldSpace) SetPosition(position() + delta);
  else SetPosition(position() + TransformDirection(delta));
}

void Transform::Rotate(Vec3 eulerDegrees, bool worldSpace) {
  Quat r = Quat::Euler(eulerDegrees);
  // Multiplying on the left turns about world axes, on the right about the object's own axes.
  if (worldSpace) SetRotation(r * rotation());
  else SetLocalRotation(localRotation_ * r);
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = Quat::AngleAxis(degrees, axis);
  // Turns the offset from the point and the object itself by the same rotation: 180 degrees about
  // y through the origin takes (1,0,0) to (-1,0,0).
  SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::LookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
  if (d.SqrLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(d, up));
}

Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= childCount()) return nullptr;
  return children()[static_cast<size_t>(i)];
}

// Searches the list rather than reading siblingOrder_, since stamps may have gaps after a removal.
int Transform::GetSiblingIndex() const {
  if (!parent_) {
    if (gameObject().scene()) {
      auto& roots = gameObject().scene()->roots;
      auto it = std::find(roots.begin(), roots.end(), &gameObject());
      return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    return 0;
  }
  auto& siblings = parent_->children();
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto move = [index](auto& list, auto* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // The index counts places after the item is taken out: moving A to 1 in A, B, C gives B, A, C.
    size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
  };
  if (parent_) {
    move(parent_->MutableChildren(), this);
    RestampSiblings(parent_->MutableChildren());
  } else if (gameObject().scene()) {
    move(gameObject().scene()->roots, &gameObject());
    RestampSiblings(gameObject().scene()->roots);
  }
  NoteReordered();
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Takes the first child that fits at each level, without backtracking: if the first "a" has no
// "b", "a/b" gives null even when a second "a" has one. An empty path gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children())
      if (c->gameObject().name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

// Counts a transform as its own child, which lets SetParent refuse the transform itself as parent.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

namespace {
Transform& TransformOf(Transform* t) { return *t; }
Transform& TransformOf(GameObject* go) { return go->transform(); }
}  // namespace

template <typename List>
void Transform::RestampSiblings(List& siblings) {
  std::uint32_t order = 0;
  for (auto* s : siblings) TransformOf(s).siblingOrder_ = order++;
}

// Stamps only need to rise along the list: with 0, 1, 2 and the middle one removed, the next gets
// 3. At the largest 32-bit value the list is renumbered from 0 first.
template <typename List>
void Transform::AppendSibling(List& siblings, Transform& t) {
  if (siblings.empty()) {
    t.siblingOrder_ = 0;
  } else {
    const std::uint32_t last = TransformOf(siblings.back()).siblingOrder_;
    if (last == UINT32_MAX) RestampSiblings(siblings);
    t.siblingOrder_ = TransformOf(siblings.back()).siblingOrder_ + 1;
  }
  if constexpr (std::is_same_v<typename List::value_type, Transform*>) siblings.push_back(&t);
  else siblings.push_back(&t.gameObject());
}

template void Transform::AppendSibling(std::vector<Transform*>&, Transform&);
template void Transform::AppendSibling(std::vector<GameObject*>&, Transform&);

void Transform::NoteReordered() {
  if (Engine* engine = Engine::CurrentOrNull()) engine->HierarchyReordered();
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  // From the back: tearing a parent down detaches its children last-first, one step each.
  auto& siblings = parent_->MutableChildren();
  auto it = std::find(siblings.rbegin(), siblings.rend(), this);
  // A reverse iterator's base is one past its element, so stepping on first gives the forward
  // iterator to erase.
  if (it != siblings.rend()) siblings.erase(std::next(it).base());
  parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
  // Read before detaching, while the old parent chain still gives the world pose.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 worldScale = lossyScale();
  GameObject& go = gameObject();
  bool wasRoot = parent_ == nullptr;
  DetachFromParent();
  if (wasRoot && go.scene()) go.scene()->RemoveRoot(&go);
  parent_ = newParent;
  NoteReordered();
  if (newParent) {
    AppendSibling(newParent->MutableChildren(), *this);
    go.SetSceneRecursive(newParent->gameObject().scene());
  } else {
    SceneData* s = go.scene();
    if (s) s->AddRoot(&go);
  }
  if (worldPositionStays) {
    localPosition_ = newParent ? newParent->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = (newParent ? newParent->rotation().Inverse() * worldRot : worldRot).Normalized();
    localEuler_ = localRotation_.EulerAngles();
    if (newParent) {
      Vec3 ps = newParent->lossyScale();
      // A zero parent scale cannot be divided out, so the world value is kept; otherwise world 6
      // under parent 2 gives local 3.
      auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
      localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    } else {
      localScale_ = worldScale;
    }
  }
  MarkChanged();
  // A root counts as having an active parent.
  bool parentActive = newParent ? newParent->gameObject().activeInHierarchy() : true;
  go.UpdateActiveInHierarchy(parentActive, true);
  for (auto& c : go.components_) c->OnTransformParentChanged();
}

}  // namespace engine

// Position, rotation and scale of a GameObject, with its parent and ordered children.
// The world pose is derived lazily. Moving a transform raises its change notice: it is
// marked changed, its version goes up, and the systems watching it (physics, drawing)
// get it queued once, so they touch only what moved.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class GameObject;

// Channels of transform change notices, one per mirroring system.
enum class TransformWatch : std::uint8_t { Physics = 1, Render = 2, Ui = 4, User = 8 };
inline constexpr int kTransformWatchChannels = 4;

class Transform {
 public:
  // Lives only inside its GameObject, which it finds by its own address, so it keeps no pointer.
  explicit Transform(GameObject& /*owner*/) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const;

  // Local pose.
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localEuler_; }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalEulerAngles(Vec3 degrees);  // keeps the degrees as given
  void SetLocalScale(Vec3 s);
  void SetLocalPositionAndRotation(Vec3 p, Quat q);

  // World pose.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  Vec3 lossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  void SetForward(Vec3 f) { SetRotation(Quat::LookRotation(f)); }
  void SetUp(Vec3 u) { SetRotation(Quat::FromToRotation(Vec3::Up(), u)); }

  // Kept for transforms with children (their children read it again and again), worked out on
  // each call for the others, so the many leaf objects carry no matrix.
  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
  Vec3 TransformPoint(Vec3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return rotation().Inverse() * d; }
  Vec3 TransformVector(Vec3 v) const { return localToWorldMatrix().MultiplyVector(v); }
  void Translate(Vec3 delta, bool worldSpace = false);
  void Rotate(Vec3 eulerDegrees, bool worldSpace = false);
  void RotateAround(Vec3 point, Vec3 axis, float degrees);
  void LookAt(Vec3 target, Vec3 up = Vec3::Up());

  // Hierarchy.
  Transform* parent() const { return parent_; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children().size()); }
  Transform* GetChild(int i) const;
  const std::vector<Transform*>& children() const { return node_ ? node_->children : NoChildren(); }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // Finds a descendant by name or by a path of names "a/b/c" (inactive ones included).
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;
  Transform* root();

  // Change notices. hasChanged is set on every move and cleared by whoever reads it.
  std::uint32_t changeVersion() const { return version_; }
  void Watch(TransformWatch channel) { watchMask_ |= static_cast<std::uint8_t>(channel); }
  void Unwatch(TransformWatch channel) { watchMask_ &= static_cast<std::uint8_t>(~static_cast<std::uint8_t>(channel)); }
  bool Watched(TransformWatch channel) const { return watchMask_ & static_cast<std::uint8_t>(channel); }
  // Takes the objects whose watched transforms changed since the last call, in change order.
  static std::vector<Ref<GameObject>> TakeChanged(TransformWatch channel);
  // Clears the queued bit after a system handled an entry taken by TakeChanged.
  void ClearQueued(TransformWatch channel) { queuedMask_ &= static_cast<std::uint8_t>(~static_cast<std::uint8_t>(channel)); }

 private:
  friend class GameObject;
  friend class Engine;
  friend class SceneData;
  friend class HookScheduler;
  void MarkChanged();
  // The engine keeps its hook lists in hierarchy order: a move in the tree tells it.
  static void NoteReordered();
  // Appends to a sibling list (children or a scene's roots) with an order stamp past the last one's.
  template <typename List>
  static void AppendSibling(List& siblings, Transform& t);
  template <typename List>
  static void RestampSiblings(List& siblings);
  void DetachFromParent();
  std::vector<Transform*>& MutableChildren();
  static const std::vector<Transform*>& NoChildren();

  // What only a parent needs: its children and its cached world matrix.
  struct ParentNode {
    std::vector<Transform*> children;
    Mat4 world;
    bool worldDirty = true;
  };

  Transform* parent_ = nullptr;
  std::unique_ptr<ParentNode> node_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  Vec3 localEuler_{};
  std::uint32_t version_ = 0;
  std::uint8_t watchMask_ = 0;
  std::uint8_t queuedMask_ = 0;

 public:
  bool hasChanged = false;  // (kept with the flags above, so it takes no word of its own)

 private:
  // Rises along its sibling list, gaps allowed: removing a sibling leaves the others in order,
  // so the engine can sort by tree position without indexing long lists. (It fills the
  // padding after the flags, so it takes no word of its own either.)
  std::uint32_t siblingOrder_ = 0;
};

}  // namespace engine

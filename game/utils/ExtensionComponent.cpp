/*
 * Keeps a process-wide table of member copiers per component type and uses it to copy one
 * component onto another. Registration fills the table through Add; GetCopyOf takes a snapshot of
 * a type's list and runs it in two passes, properties before fields.
 */
#include "game/utils/ExtensionComponent.h"

#include <map>
#include <mutex>


namespace game {

namespace {
struct Registry {
  std::mutex mutex;
  std::map<std::type_index, std::vector<ComponentFields::Member>> members;
};
// Built on first call, so types may register during static initialisation in any order.
Registry& TheRegistry() {
  static Registry r;
  return r;
}
}  // namespace

void ComponentFields::Add(std::type_index type, Member member) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.members[type].push_back(std::move(member));
}

// Returns a copy made under the lock, so copiers later run without holding the mutex.
std::vector<ComponentFields::Member> ComponentFields::MembersOf(std::type_index type) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.members.find(type);
  return it == r.members.end() ? std::vector<Member>{} : it->second;
}

void ComponentFields::Clear() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.members.clear();
}

namespace ExtensionComponent {

engine::Component* GetCopyOf(engine::Component& target, const engine::Component& source) {
  const std::type_index type(typeid(target));
  // The copiers cast with static_cast, so the types must match exactly.
  if (type != std::type_index(typeid(source))) return nullptr;
  const auto members = ComponentFields::MembersOf(type);
  for (const auto& m : members) {
    if (m.kind != ComponentFields::Kind::Property) continue;
    try {
      m.copy(target, source);
    } catch (...) {
      // A property that refuses the value is left as it is, like any other that cannot be set.
    }
  }
  // Unlike properties, a field copier that throws ends the copy and the exception reaches the
  // caller.
  for (const auto& m : members)
    if (m.kind == ComponentFields::Kind::Field) m.copy(target, source);
  return &target;
}

}  // namespace ExtensionComponent

}  // namespace game

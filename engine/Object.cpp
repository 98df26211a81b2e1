#include "engine/Object.h"

#include <cassert>

#include "engine/ObjectHeap.h"

namespace engine {

namespace {
struct Entry {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
struct Table {
  std::vector<Entry> entries{Entry{}};  // slot 0 is never used
  std::vector<std::uint32_t> free;
  size_t live = 0;
};
Table& GetTable() {
  static Table table;
  return table;
}
}  // namespace

Object::Object() {
  Table& t = GetTable();
  if (!t.free.empty()) {
    slot_ = t.free.back();
    t.free.pop_back();
  } else {
    slot_ = static_cast<std::uint32_t>(t.entries.size());
    t.entries.push_back(Entry{});
  }
  Entry& e = t.entries[slot_];
  e.object = this;
  generation_ = e.generation;
  ++t.live;
}

Object::~Object() {
  Table& t = GetTable();
  Entry& e = t.entries[slot_];
  assert(e.object == this);
  e.object = nullptr;
  ++e.generation;
  if (e.generation == 0) e.generation = 1;
  t.free.push_back(slot_);
  --t.live;
}

Object* Object::Lookup(std::uint32_t slot, std::uint32_t generation) {
  if (slot == 0) return nullptr;
  Table& t = GetTable();
  if (slot >= t.entries.size()) return nullptr;
  const Entry& e = t.entries[slot];
  return e.generation == generation ? e.object : nullptr;
}

void* Object::operator new(std::size_t size) { return detail::AllocateObject(size); }

void Object::operator delete(void* p, std::size_t size) noexcept { detail::FreeObject(p, size); }

size_t Object::LiveCount() { return GetTable().live; }

}  // namespace engine

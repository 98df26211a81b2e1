/*
 * Gives an Object its table slot on construction and takes it back on destruction, raising the
 * slot's generation so older handles stop matching. Lookup turns slot and generation back into a
 * pointer. All of this goes through one unlocked global table pointer, so an object must be
 * destroyed with the table it was made in installed.
 */
#include "engine/Object.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <memory>

#include "engine/ObjectHeap.h"
#include "engine/ObjectTable.h"

namespace engine {

namespace {
using detail::kObjectPageBits;
using detail::ObjectPage;
using detail::ObjectTable;
// Objects made while no engine runs (a renderer test's world) live here.
constinit ObjectTable gNoRunTable{0x80000001u};
ObjectTable* gTable = &gNoRunTable;
std::uint32_t gRunTables = 0;
inline ObjectTable& GetTable() { return *gTable; }
}  // namespace

namespace detail {
ObjectTable* InstallObjectTable(ObjectTable* table) {
  ObjectTable* previous = gTable;
  gTable = table ? table : &gNoRunTable;
  return previous;
}

// Successive runs start at 1, 1048577, 2097153 and so on, wrapping after 2048 runs; the highest
// start stays below the no-run table's 0x80000001.
std::unique_ptr<ObjectTable> MakeRunObjectTable() {
  // Far apart, so the generations of one run's slots do not reach another's in any real run.
  std::uint32_t first = 1 + (gRunTables++ % 2048u) * (1u << 20);
  return std::make_unique<ObjectTable>(first);
}
}  // namespace detail

Object::Object() {
  ObjectTable& t = GetTable();
  if (!t.free.empty()) {
    slot_ = t.free.back();
    t.free.pop_back();
  } else {
    slot_ = t.size++;
    // Slot 4095 is the last in page 0; slot 4096 adds page 1.
    if ((slot_ >> kObjectPageBits) >= t.pages.size()) t.pages.push_back(std::make_unique<ObjectPage>(t.firstGeneration));
  }
  t.ObjectAt(slot_) = this;
  ++t.live;
}

Object::~Object() {
  ObjectTable& t = GetTable();
  assert(t.ObjectAt(slot_) == this);
  t.ObjectAt(slot_) = nullptr;
  std::uint32_t& g = t.GenerationAt(slot_);
  if (++g == 0) g = 1;  // 0 is the empty handle's
  t.free.push_back(slot_);
  --t.live;
}

std::uint32_t Object::Generation() const { return GetTable().GenerationAt(slot_); }

Object* Object::Lookup(std::uint32_t slot, std::uint32_t generation) {
  if (slot == 0) return nullptr;
  ObjectTable& t = GetTable();
  // Must precede GenerationAt, which indexes pages unchecked; a handle from a larger table can
  // exceed this one.
  if (slot >= t.size) return nullptr;
  return t.GenerationAt(slot) == generation ? t.ObjectAt(slot) : nullptr;
}

void* Object::operator new(std::size_t size) { return detail::AllocateObject(size); }

void Object::operator delete(void* p, std::size_t size) noexcept { detail::FreeObject(p, size); }

size_t Object::LiveCount() { return GetTable().live; }

}  // namespace engine

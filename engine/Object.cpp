#include "engine/Object.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <memory>

#include "engine/ObjectHeap.h"

namespace engine {

namespace {
// Fixed pages, so the table never moves or copies itself as it grows (a model of tens of
// thousands of objects would leave its old copies behind), with objects and generations apart
// so an entry costs twelve bytes.
constexpr std::uint32_t kPageBits = 12;
constexpr std::uint32_t kPageSize = 1u << kPageBits;
struct Page {
  Object* objects[kPageSize] = {};
  std::uint32_t generations[kPageSize];
  Page() { std::fill(std::begin(generations), std::end(generations), 1u); }
};
struct Table {
  std::vector<std::unique_ptr<Page>> pages;
  std::uint32_t size = 1;  // slot 0 is never used
  std::vector<std::uint32_t> free;
  size_t live = 0;
  Object*& ObjectAt(std::uint32_t slot) { return pages[slot >> kPageBits]->objects[slot & (kPageSize - 1)]; }
  std::uint32_t& GenerationAt(std::uint32_t slot) {
    return pages[slot >> kPageBits]->generations[slot & (kPageSize - 1)];
  }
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
    slot_ = t.size++;
    if ((slot_ >> kPageBits) >= t.pages.size()) t.pages.push_back(std::make_unique<Page>());
  }
  t.ObjectAt(slot_) = this;
  ++t.live;
}

Object::~Object() {
  Table& t = GetTable();
  assert(t.ObjectAt(slot_) == this);
  t.ObjectAt(slot_) = nullptr;
  std::uint32_t& g = t.GenerationAt(slot_);
  if (++g == 0) g = 1;
  t.free.push_back(slot_);
  --t.live;
}

std::uint32_t Object::Generation() const { return GetTable().GenerationAt(slot_); }

Object* Object::Lookup(std::uint32_t slot, std::uint32_t generation) {
  if (slot == 0) return nullptr;
  Table& t = GetTable();
  if (slot >= t.size) return nullptr;
  return t.GenerationAt(slot) == generation ? t.ObjectAt(slot) : nullptr;
}

void* Object::operator new(std::size_t size) { return detail::AllocateObject(size); }

void Object::operator delete(void* p, std::size_t size) noexcept { detail::FreeObject(p, size); }

size_t Object::LiveCount() { return GetTable().live; }

}  // namespace engine

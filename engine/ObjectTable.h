// The object table behind Object and Ref (engine-internal): fixed pages, so the table never
// moves or copies itself as it grows (a model of tens of thousands of objects would leave its old
// copies behind), with objects and generations apart so an entry costs twelve bytes. Each run
// has its own table, whose generations start at a value of their own, so a handle kept from an
// earlier run tests dead instead of finding this run's object in the same slot.
#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace engine {
class Object;
}

namespace engine::detail {

inline constexpr std::uint32_t kObjectPageBits = 12;
inline constexpr std::uint32_t kObjectPageSize = 1u << kObjectPageBits;

struct ObjectPage {
  Object* objects[kObjectPageSize] = {};
  std::uint32_t generations[kObjectPageSize];
  explicit ObjectPage(std::uint32_t firstGeneration) {
    std::fill(std::begin(generations), std::end(generations), firstGeneration);
  }
};

struct ObjectTable {
  constexpr explicit ObjectTable(std::uint32_t firstGeneration) : firstGeneration(firstGeneration) {}
  std::uint32_t firstGeneration;
  std::vector<std::unique_ptr<ObjectPage>> pages;
  std::uint32_t size = 1;  // slot 0 is never used
  std::vector<std::uint32_t> free;
  size_t live = 0;
  Object*& ObjectAt(std::uint32_t slot) { return pages[slot >> kObjectPageBits]->objects[slot & (kObjectPageSize - 1)]; }
  std::uint32_t& GenerationAt(std::uint32_t slot) {
    return pages[slot >> kObjectPageBits]->generations[slot & (kObjectPageSize - 1)];
  }
};

// Makes table (null: the one of objects made while no engine runs) the one new objects enter
// and handles resolve in; returns the one before.
ObjectTable* InstallObjectTable(ObjectTable* table);
// A new run's table.
std::unique_ptr<ObjectTable> MakeRunObjectTable();

}  // namespace engine::detail

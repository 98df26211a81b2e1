// Small conveniences over lists, arrays and maps. Each one on an empty collection gives
// nothing (an empty optional) and leaves the collection as it was.
#pragma once
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>

#include "engine/Clock.h"

namespace game::ExtensionList {

// Removes and returns the first element.
template <typename List>
std::optional<typename List::value_type> Dequeue(List& list) {
  if (list.empty()) return std::nullopt;
  auto first = list.begin();
  std::optional<typename List::value_type> out(std::move(*first));
  list.erase(first);
  return out;
}

// The element at a uniformly random index from 0 to size - 1. No draw is made when empty.
template <typename Range>
auto GetRandomItem(const Range& items) -> std::optional<std::remove_cvref_t<decltype(*std::begin(items))>> {
  const auto size = static_cast<int>(std::size(items));
  if (size <= 0) return std::nullopt;
  const int index = engine::Random::Range(0, size);
  return *std::next(std::begin(items), std::clamp(index, 0, size - 1));
}

// The first element, not removed.
template <typename Range>
auto Peek(const Range& items) -> std::optional<std::remove_cvref_t<decltype(*std::begin(items))>> {
  if (std::begin(items) == std::end(items)) return std::nullopt;
  return *std::begin(items);
}

// The last element, not removed.
template <typename Range>
auto Last(const Range& items) -> std::optional<std::remove_cvref_t<decltype(*std::begin(items))>> {
  const auto size = std::size(items);
  if (size == 0) return std::nullopt;
  return *std::next(std::begin(items), static_cast<std::ptrdiff_t>(size - 1));
}

// Takes the last element, removes the first element equal to it (which may stand before the
// last one) and returns it.
template <typename List>
std::optional<typename List::value_type> Trim(List& list) {
  if (list.empty()) return std::nullopt;
  typename List::value_type last = *std::prev(list.end());
  list.erase(std::find(list.begin(), list.end(), last));
  return last;
}

// The first key, in the map's enumeration order, whose value equals value.
template <typename Map, typename Value>
std::optional<typename Map::key_type> KeyByValue(const Map& map, const Value& value) {
  for (const auto& [key, v] : map)
    if (v == value) return key;
  return std::nullopt;
}

}  // namespace game::ExtensionList

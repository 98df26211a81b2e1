// Bulk insertion into maps and loops with early exit.
#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace core {

class YqCollectHelper {
 public:
  // Adds every entry; a key already held fails with a duplicate-key error, keeping the entries
  // added before it.
  template <typename Map, typename Other>
  static void AddRange(Map& dic, const Other& dicToAdd) {
    for (const auto& [key, value] : dicToAdd)
      if (!dic.emplace(key, value).second) throw std::invalid_argument("An item with the same key has already been added");
  }
  // Adds only the entries whose key is not held yet.
  template <typename Map, typename Other>
  static void AddRangeNewOnly(Map& dic, const Other& dicToAdd) {
    for (const auto& [key, value] : dicToAdd) dic.emplace(key, value);
  }
  // Sets every entry, replacing existing values.
  template <typename Map, typename Other>
  static void AddRangeOverride(Map& dic, const Other& dicToAdd) {
    for (const auto& [key, value] : dicToAdd) dic.insert_or_assign(key, value);
  }
  // True as soon as one of the keys is held; false for none and for an empty sequence.
  template <typename Map, typename Keys>
  static bool ContainsKeys(const Map& dic, const Keys& keys) {
    for (const auto& key : keys)
      if (dic.find(key) != dic.end()) return true;
    return false;
  }
  // Calls action with each element (or each entry of a map) in order.
  template <typename Seq, typename Action>
  static void ForEach(const Seq& sequence, Action&& action) {
    for (const auto& item : sequence) action(item);
  }
  // Calls fn with each element in order and stops after the first call that returns true.
  template <typename Seq, typename Fn>
  static void ForEachOrBreak(const Seq& sequence, Fn&& fn) {
    for (const auto& item : sequence)
      if (fn(item)) break;
  }
};

}  // namespace core

// The parameter map of an analytics event: string keys to values of any type, kept in the
// order they were added, since providers forward parameters in that order. A handful of
// entries per event, so lookups are a linear scan.
#pragma once
#include <any>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace analytics {

class ParamMap {
 public:
  using value_type = std::pair<std::string, std::any>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }

  iterator find(std::string_view key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->first == key) return it;
    return entries_.end();
  }
  const_iterator find(std::string_view key) const {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->first == key) return it;
    return entries_.end();
  }
  size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
  bool contains(std::string_view key) const { return find(key) != end(); }

  // Adds key at the end unless it is already present (then nothing changes). A C string is
  // stored as std::string, so readers of text find one type.
  template <typename V>
  std::pair<iterator, bool> emplace(std::string_view key, V&& value) {
    if (auto it = find(key); it != end()) return {it, false};
    entries_.emplace_back(std::string(key), Wrap(std::forward<V>(value)));
    return {std::prev(entries_.end()), true};
  }
  template <typename V>
  std::pair<iterator, bool> insert_or_assign(std::string_view key, V&& value) {
    if (auto it = find(key); it != end()) {
      it->second = Wrap(std::forward<V>(value));
      return {it, false};
    }
    return emplace(key, std::forward<V>(value));
  }
  std::any& operator[](std::string_view key) {
    if (auto it = find(key); it != end()) return it->second;
    entries_.emplace_back(std::string(key), std::any{});
    return entries_.back().second;
  }
  std::any& at(std::string_view key) {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("no parameter " + std::string(key));
    return it->second;
  }
  const std::any& at(std::string_view key) const {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("no parameter " + std::string(key));
    return it->second;
  }
  size_t erase(std::string_view key) {
    auto it = find(key);
    if (it == end()) return 0;
    entries_.erase(it);
    return 1;
  }
  // The keys in insertion order.
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& e : entries_) keys.push_back(e.first);
    return keys;
  }

 private:
  template <typename V>
  static std::any Wrap(V&& value) {
    using D = std::decay_t<V>;
    if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>)
      return value ? std::any(std::string(value)) : std::any{};
    else return std::any(std::forward<V>(value));
  }
  std::vector<value_type> entries_;
};

}  // namespace analytics

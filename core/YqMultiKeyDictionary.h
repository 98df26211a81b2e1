// A map of maps: T1 -> (T2 -> T3).
#pragma once
#include <map>

namespace core {

template <typename T1, typename T2, typename T3>
class YqMultiKeyDictionary : public std::map<T1, std::map<T2, T3>> {
 public:
  // The inner map for key1, created empty and stored when the key is new.
  std::map<T2, T3>& operator[](const T1& key1) { return std::map<T1, std::map<T2, T3>>::operator[](key1); }
  // Never creates an inner map.
  bool ContainsKey(const T1& key1, const T2& key2) const {
    auto it = this->find(key1);
    return it != this->end() && it->second.count(key2) != 0;
  }
};

}  // namespace core

// A map that scene and asset data can store as two parallel lists. Concrete subclasses close
// the type arguments; the data loader calls the two hooks around storing and reading.
#pragma once
#include <algorithm>
#include <map>
#include <vector>

namespace core {

template <typename TKey, typename TValue>
class YqSerializedDictionary : public std::map<TKey, TValue> {
 public:
  std::vector<TKey> keyData;
  std::vector<TValue> valueData;

  // Before storing: the lists take the entries in the map's order.
  void OnBeforeSerialize() {
    keyData.clear();
    valueData.clear();
    for (const auto& [key, value] : *this) {
      keyData.push_back(key);
      valueData.push_back(value);
    }
  }
  // After reading: the map is rebuilt from the pairs; a repeated key keeps its last value and
  // surplus elements of the longer list are ignored.
  void OnAfterDeserialize() {
    this->clear();
    size_t n = std::min(keyData.size(), valueData.size());
    for (size_t i = 0; i < n; ++i) this->insert_or_assign(keyData[i], valueData[i]);
  }

 protected:
  YqSerializedDictionary() = default;
};

}  // namespace core

#include "game/utils/LayerMaskExtension.h"

#include <array>
#include <mutex>

namespace game {

namespace {
std::array<std::string, 32> Defaults() {
  std::array<std::string, 32> names;
  names[0] = "Default";
  names[5] = "UI";
  return names;
}
struct NameTable {
  std::mutex mutex;
  std::array<std::string, 32> names = Defaults();
};
NameTable& Table() {
  static NameTable t;
  return t;
}
}  // namespace

int LayerNames::NameToLayer(const std::string& name) {
  NameTable& t = Table();
  std::lock_guard lock(t.mutex);
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (t.names[i] == name) return i;
  return -1;
}

std::string LayerNames::LayerToName(int layer) {
  if (layer < 0 || layer > 31) return {};
  NameTable& t = Table();
  std::lock_guard lock(t.mutex);
  return t.names[layer];
}

void LayerNames::Set(int layer, const std::string& name) {
  if (layer < 0 || layer > 31) return;
  NameTable& t = Table();
  std::lock_guard lock(t.mutex);
  t.names[layer] = name;
}

void LayerNames::ResetDefaults() {
  NameTable& t = Table();
  std::lock_guard lock(t.mutex);
  t.names = Defaults();
}

namespace LayerMaskExtension {

bool Includes(std::uint32_t mask, const std::string& layerName) {
  return Includes(mask, LayerNames::NameToLayer(layerName));
}
bool Includes(std::int32_t mask, const std::string& layerName) {
  return Includes(static_cast<std::uint32_t>(mask), layerName);
}

bool IncludesAll(std::uint32_t mask, const std::vector<int>& layers) {
  for (int l : layers)
    if (!Includes(mask, l)) return false;
  return true;
}
bool IncludesAll(std::int32_t mask, const std::vector<int>& layers) {
  return IncludesAll(static_cast<std::uint32_t>(mask), layers);
}
bool IncludesAll(std::uint32_t mask, const std::vector<std::string>& layerNames) {
  for (const auto& n : layerNames)
    if (!Includes(mask, n)) return false;
  return true;
}

bool IncludesAny(std::uint32_t mask, const std::vector<int>& layers) {
  for (int l : layers)
    if (Includes(mask, l)) return true;
  return false;
}
bool IncludesAny(std::int32_t mask, const std::vector<int>& layers) {
  return IncludesAny(static_cast<std::uint32_t>(mask), layers);
}
bool IncludesAny(std::uint32_t mask, const std::vector<std::string>& layerNames) {
  for (const auto& n : layerNames)
    if (Includes(mask, n)) return true;
  return false;
}

}  // namespace LayerMaskExtension

}  // namespace game

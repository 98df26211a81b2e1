/*
 * Reduces tests by layer name or by list to the header's single-bit test. Signed masks are cast to
 * unsigned, which keeps all 32 bits, and forwarded to the unsigned overloads. The list tests stop
 * at the first layer that settles the answer.
 */
#include "game/utils/LayerMaskExtension.h"

#include "engine/physics/Physics.h"

namespace game {

namespace LayerMaskExtension {

bool Includes(std::uint32_t mask, const std::string& layerName) {
  // An unknown name arrives as -1 and so tests bit 31: it counts as included in 0x80000000 but not
  // in 0x7FFFFFFF.
  return Includes(mask, engine::Layers::NameToLayer(layerName));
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

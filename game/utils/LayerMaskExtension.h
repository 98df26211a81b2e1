// Tests and combinations of 32-bit layer masks. A layer number selects bit (layer & 31), so
// any number names a bit (-1, the engine's number for an unknown layer name, selects bit 31). Each
// operation takes the engine's unsigned mask and the signed form that scene data stores.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace game {

namespace LayerMaskExtension {

constexpr std::uint32_t LayerBit(int layer) { return 1u << (static_cast<std::uint32_t>(layer) & 31u); }

constexpr std::uint32_t Inverse(std::uint32_t mask) { return ~mask; }
constexpr std::int32_t Inverse(std::int32_t mask) { return static_cast<std::int32_t>(~static_cast<std::uint32_t>(mask)); }
constexpr std::uint32_t Combined(std::uint32_t a, std::uint32_t b) { return a | b; }
constexpr std::int32_t Combined(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

constexpr bool Includes(std::uint32_t mask, int layer) { return (mask & LayerBit(layer)) != 0; }
constexpr bool Includes(std::int32_t mask, int layer) { return Includes(static_cast<std::uint32_t>(mask), layer); }
bool Includes(std::uint32_t mask, const std::string& layerName);
bool Includes(std::int32_t mask, const std::string& layerName);

// True for an empty sequence.
bool IncludesAll(std::uint32_t mask, const std::vector<int>& layers);
bool IncludesAll(std::int32_t mask, const std::vector<int>& layers);
bool IncludesAll(std::uint32_t mask, const std::vector<std::string>& layerNames);
// False for an empty sequence.
bool IncludesAny(std::uint32_t mask, const std::vector<int>& layers);
bool IncludesAny(std::int32_t mask, const std::vector<int>& layers);
bool IncludesAny(std::uint32_t mask, const std::vector<std::string>& layerNames);

}  // namespace LayerMaskExtension

}  // namespace game

// Materials by name, with colour properties ("_Color" is the main colour), a main texture
// with scale and offset, a shading model and a blend mode. Renderers sharing one material
// object (and one mesh) are drawn together; per-renderer colours go in a PropertyBlock so the
// material stays shared.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/Math.h"
#include "engine/render/Texture.h"

namespace engine::render {

inline constexpr const char* kColorProperty = "_Color";

enum class Shading { Lit, Unlit };
enum class BlendMode { Opaque, Alpha, Additive };

class Material {
 public:
  explicit Material(std::string name, Shading shading = Shading::Lit, BlendMode blend = BlendMode::Opaque);

  const std::string& Name() const { return name_; }
  std::uint64_t Id() const { return id_; }

  Shading GetShading() const { return shading_; }
  void SetShading(Shading s) { shading_ = s; }
  BlendMode Blend() const { return blend_; }
  void SetBlend(BlendMode b) { blend_ = b; }
  bool Transparent() const { return blend_ != BlendMode::Opaque; }

  // Colour properties; an unset one reads as white.
  void SetColor(const std::string& property, Color c) { colors_[property] = c; }
  Color GetColor(const std::string& property = kColorProperty) const;
  bool HasColor(const std::string& property) const { return colors_.count(property) != 0; }
  Color MainColor() const { return GetColor(kColorProperty); }

  void SetMainTexture(TexturePtr t) { mainTexture_ = std::move(t); }
  const TexturePtr& MainTexture() const { return mainTexture_; }
  Vec2 MainTextureScale() const { return textureScale_; }
  Vec2 MainTextureOffset() const { return textureOffset_; }
  void SetMainTextureScale(Vec2 s) { textureScale_ = s; }
  void SetMainTextureOffset(Vec2 o) { textureOffset_ = o; }

  // Draw order among materials of one blend class; lower first.
  int RenderQueue() const { return renderQueue_; }
  void SetRenderQueue(int q) { renderQueue_ = q; }

  // An independent copy (a renderer's own instance of a shared material).
  std::shared_ptr<Material> Clone(std::string name = {}) const;

 private:
  std::string name_;
  std::uint64_t id_;
  Shading shading_;
  BlendMode blend_;
  std::map<std::string, Color> colors_;
  TexturePtr mainTexture_;
  Vec2 textureScale_{1, 1};
  Vec2 textureOffset_{0, 0};
  int renderQueue_ = 0;
};

using MaterialPtr = std::shared_ptr<Material>;

// Per-renderer overrides of material properties. Only "_Color" reaches instanced drawing;
// other colours are kept for code that reads them back. "_Color" is held inline, so a block
// that only colours (every voxel's) needs no allocation of its own.
class PropertyBlock {
 public:
  PropertyBlock() = default;
  PropertyBlock(const PropertyBlock& o) : main_(o.main_), others_(o.others_ ? std::make_unique<Others>(*o.others_) : nullptr) {}
  PropertyBlock(PropertyBlock&&) noexcept = default;
  PropertyBlock& operator=(const PropertyBlock& o) {
    if (this != &o) *this = PropertyBlock(o);
    return *this;
  }
  PropertyBlock& operator=(PropertyBlock&&) noexcept = default;

  void SetColor(const std::string& property, Color c);
  std::optional<Color> GetColor(const std::string& property = kColorProperty) const;
  bool Empty() const { return !main_ && !HasOthers(); }
  // Colours besides "_Color".
  bool HasOthers() const { return others_ && !others_->empty(); }
  void Clear() {
    main_.reset();
    others_.reset();
  }
  bool operator==(const PropertyBlock& o) const;

 private:
  using Others = std::map<std::string, Color>;
  std::optional<Color> main_;
  std::unique_ptr<Others> others_;
};

// Materials by name. Shared() is the current run's library, holding the built-ins: "Default" (lit white), "VoxelColored"
// (lit, coloured per voxel through "_Color"), "Unlit", "Line" (unlit, alpha-blended, for
// ribbons), "Particle" (additive, soft round texture) and "UI".
class MaterialLibrary {
 public:
  MaterialLibrary() = default;
  static MaterialLibrary& Shared();

  // Replaces any material of that name.
  void Register(MaterialPtr material);
  // Null when no material has that name.
  MaterialPtr Find(const std::string& name) const;
  bool Contains(const std::string& name) const { return Find(name) != nullptr; }
  void AddBuiltIns();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, MaterialPtr> materials_;
};

}  // namespace engine::render

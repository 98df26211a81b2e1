/*
 * Implements materials, per-renderer colour overrides and the library that finds materials by
 * name. Ids come from one atomic counter, which both the named constructor and Clone draw from.
 * The library's mutex guards its map, not the materials it hands out, which callers share.
 */
#include "engine/render/Material.h"

#include <atomic>

#include "engine/RunState.h"
#include "engine/render/GeneratedArt.h"

namespace engine::render {

namespace {
std::atomic<std::uint64_t> nextMaterialId{1};
}

Material::Material(std::string name, Shading shading, BlendMode blend)
    : name_(std::move(name)), id_(nextMaterialId++), shading_(shading), blend_(blend) {}

Color Material::GetColor(const std::string& property) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? Color::White() : it->second;
}

std::shared_ptr<Material> Material::Clone(std::string name) const {
  auto copy = std::make_shared<Material>(*this);
  // Copying duplicated the source's id; without a fresh one, two materials that can change
  // separately would share it.
  copy->id_ = nextMaterialId++;
  if (!name.empty()) copy->name_ = std::move(name);
  return copy;
}

void PropertyBlock::SetColor(const std::string& property, Color c) {
  // The main colour never enters the map, and GetColor and the comparison rely on that.
  if (property == kColorProperty) {
    main_ = c;
    return;
  }
  if (!others_) others_ = std::make_unique<Others>();
  (*others_)[property] = c;
}

std::optional<Color> PropertyBlock::GetColor(const std::string& property) const {
  if (property == kColorProperty) return main_;
  if (!others_) return std::nullopt;
  auto it = others_->find(property);
  if (it == others_->end()) return std::nullopt;
  return it->second;
}

bool PropertyBlock::operator==(const PropertyBlock& o) const {
  if (main_ != o.main_) return false;
  // No map and an empty map count as the same, so allocation alone never makes two blocks differ.
  const bool mine = others_ && !others_->empty(), theirs = o.others_ && !o.others_->empty();
  if (mine != theirs) return false;
  return !mine || *others_ == *o.others_;
}

namespace {
// The run's library: the built-ins and what the run's content registers.
struct MaterialRun {
  MaterialLibrary library;
  MaterialRun() { library.AddBuiltIns(); }
};
}  // namespace

MaterialLibrary& MaterialLibrary::Shared() { return RunState<MaterialRun>().library; }

void MaterialLibrary::Register(MaterialPtr material) {
  if (!material) return;
  std::lock_guard lock(mutex_);
  // The name is still readable here, as the pointer is moved only by the assignment itself.
  // Holders of a replaced material keep it alive.
  materials_[material->Name()] = std::move(material);
}

MaterialPtr MaterialLibrary::Find(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second;
}

// Register takes the lock on each call, so this must not hold it: the mutex is not recursive.
void MaterialLibrary::AddBuiltIns() {
  Register(std::make_shared<Material>("Default"));
  Register(std::make_shared<Material>("VoxelColored"));
  Register(std::make_shared<Material>("Unlit", Shading::Unlit));
  auto line = std::make_shared<Material>("Line", Shading::Unlit, BlendMode::Alpha);
  line->SetMainTexture(GeneratedArt::GetTexture(ArtKind::DottedLine));
  Register(line);
  auto particle = std::make_shared<Material>("Particle", Shading::Unlit, BlendMode::Additive);
  particle->SetMainTexture(GeneratedArt::GetTexture(ArtKind::Particle));
  Register(particle);
  Register(std::make_shared<Material>("UI", Shading::Unlit, BlendMode::Alpha));
}

}  // namespace engine::render

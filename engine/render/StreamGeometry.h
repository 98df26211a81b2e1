// Geometry rebuilt every frame on the CPU (ribbons, particles, the UI): textured, coloured
// vertices and the runs of indices that share one texture, blend mode, texture transform and
// clip rectangle, each run one draw call.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace engine::render {

struct StreamVertex {
  Vec3 position;
  Vec2 uv;
  Rgba8 color;
};
static_assert(sizeof(StreamVertex) == 24);

// A pixel rectangle of the target, bottom-left origin.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

struct StreamBatch {
  TexturePtr texture;            // null samples white
  BlendMode blend = BlendMode::Alpha;
  Vec2 uvScale{1, 1};
  Vec2 uvOffset{0, 0};
  Color tint = Color::White();
  std::optional<PixelRect> clip;
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;

  bool SameState(const StreamBatch& o) const {
    return texture == o.texture && blend == o.blend && uvScale == o.uvScale && uvOffset == o.uvOffset &&
           tint == o.tint && clip == o.clip;
  }
};

class StreamGeometry {
 public:
  void Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
  }
  // Starts (or continues, when the state matches the last run) a run of indices.
  void SetState(const StreamBatch& state);
  // Appends a quad a-b-c-d (in order around it) to the current run.
  void AddQuad(const StreamVertex& a, const StreamVertex& b, const StreamVertex& c, const StreamVertex& d);
  // Appends room for `count` quads to the current run, their indices written, and returns
  // their vertices (four per quad, in order around it) to fill in place; DropQuads takes back
  // the last ones of them that were not needed.
  StreamVertex* AppendQuads(size_t count);
  void DropQuads(size_t count);
  void AddTriangle(const StreamVertex& a, const StreamVertex& b, const StreamVertex& c);
  // Appends vertices and indices relative to them.
  std::uint32_t AddVertex(const StreamVertex& v);
  void AddIndex(std::uint32_t i);

  const std::vector<StreamVertex>& Vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& Indices() const { return indices_; }
  const std::vector<StreamBatch>& Batches() const { return batches_; }
  bool Empty() const { return indices_.empty(); }

 private:
  void Touch();
  std::vector<StreamVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<StreamBatch> batches_;
  StreamBatch state_;
  bool haveState_ = false;
};

}  // namespace engine::render

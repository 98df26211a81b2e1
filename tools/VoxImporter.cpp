/*
 * Packs voxels into 64-bit cell keys and builds a VoxelModel from them. ImportVoxFile reads the
 * bytes, ImportVoxBytes parses them and ImportVox does the work. There Place merges the instances
 * into one list sorted by key, and ScaleDown groups that same list afresh for each factor k tried,
 * not the result of the last try. The first k that meets the limits is kept, and only then are the
 * palette, voxels and dependencies filled in. Failures come back as text in errors.
 */
#include "tools/VoxImporter.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "engine/FileIo.h"
#include "game/level/VoxelGrid.h"
#include "game/level/VoxelModelFile.h"

namespace game {

namespace {

// Placed cells stay within this many cells of the editor's origin.
constexpr std::int64_t kMaxPlacedCoordinate = 1'000'000;
// Makes coordinates non-negative before packing. With the limit above, Place packs 48576 to
// 2048576, which fits a 21-bit field (below 2097152); a limit of 2^20 or more would spill into the
// neighbouring field.
constexpr std::int64_t kKeyBias = 1 << 20;
constexpr size_t kMaxVoxFileBytes = 64u << 20;

// Rounds towards minus infinity for a positive b, where plain division rounds towards zero:
// FloorDiv(-3, 2) is -2, not -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// x takes bits 0 to 20, z bits 21 to 41 and y the bits from 42 up. KeyX, KeyZ and KeyY undo the
// same shifts and bias, so all four change together.
std::uint64_t Key(std::int64_t x, std::int64_t y, std::int64_t z) {
  return (static_cast<std::uint64_t>(y + kKeyBias) << 42) | (static_cast<std::uint64_t>(z + kKeyBias) << 21) |
         static_cast<std::uint64_t>(x + kKeyBias);
}
std::int64_t KeyX(std::uint64_t k) { return static_cast<std::int64_t>(k & 0x1fffff) - kKeyBias; }
std::int64_t KeyZ(std::uint64_t k) { return static_cast<std::int64_t>((k >> 21) & 0x1fffff) - kKeyBias; }
std::int64_t KeyY(std::uint64_t k) { return static_cast<std::int64_t>(k >> 42) - kKeyBias; }

// A cell in our axes (y up) with its colour index; sorted by key, which orders y, then z, then x.
struct Placed {
  std::uint64_t key;
  std::uint8_t colour;
};

// Every voxel of every placed model, editor z-up mapped to our y-up; the first voxel in a cell wins.
bool Place(const VoxFile& file, std::vector<Placed>& out, std::string& error) {
  std::vector<VoxInstance> instances = file.instances;
  if (instances.empty()) instances.push_back(VoxInstance{});  // no scene graph: the first model
  size_t total = 0;
  // Each instance must name a model that exists. ImportVox has already refused a file without
  // models, which covers model 0 of the default instance. Voxels are counted before overlaps are
  // merged.
  for (const VoxInstance& inst : instances) total += file.models[static_cast<size_t>(inst.model)].voxels.size();
  if (total > 8'000'000) {
    error = fmt::format("the .vox scene places {} voxels, more than 8000000", total);
    return false;
  }
  out.reserve(total);
  for (const VoxInstance& inst : instances) {
    const VoxModelData& m = file.models[static_cast<size_t>(inst.model)];
    const std::int64_t size[3] = {m.sizeX, m.sizeY, m.sizeZ};
    for (const VoxVoxel& v : m.voxels) {
      // In half cells, so the model's centre is exact: 2 * (voxel + 0.5 - size / 2).
      const std::int64_t local[3] = {2 * v.x + 1 - size[0], 2 * v.y + 1 - size[1], 2 * v.z + 1 - size[2]};
      std::int64_t cell[3];
      for (int r = 0; r < 3; ++r) {
        std::int64_t w = 2 * static_cast<std::int64_t>(inst.translation[r]);
        for (int c = 0; c < 3; ++c) w += inst.rotation[r][c] * local[c];
        // Without rotation or translation, an axis of size 2 has locals -1 and 1, which land in
        // cells -1 and 0; size 3 has locals -2, 0 and 2, which land in -1, 0 and 1.
        cell[r] = FloorDiv(w, 2);
        if (std::llabs(cell[r]) > kMaxPlacedCoordinate) {
          error = "the .vox scene places voxels too far from its origin";
          return false;
        }
      }
      out.push_back({Key(cell[0], cell[2], cell[1]), v.colour});  // editor (x, y, z) -> our (x, z, y)
    }
  }
  // The sort must be stable: equal keys keep the order they were pushed in, and unique keeps the
  // first of each run, so the earlier instance wins.
  std::stable_sort(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.key < b.key; });
  out.erase(std::unique(out.begin(), out.end(), [](const Placed& a, const Placed& b) { return a.key == b.key; }),
            out.end());
  return true;
}

// Each k x k x k block with any voxel in it becomes one voxel of its most common colour (the
// lowest index among equals), so thin parts survive.
std::vector<Placed> ScaleDown(const std::vector<Placed>& cells, int k, std::int64_t minX, std::int64_t minY,
                              std::int64_t minZ) {
  // Taking off the minimum makes the lowest block 0 on each axis. With k = 3 and minX = -4, cells
  // -4 to -2 fall in block 0 and cell -1 in block 1.
  std::vector<Placed> blocks;
  blocks.reserve(cells.size());
  for (const Placed& p : cells)
    blocks.push_back({Key(FloorDiv(KeyX(p.key) - minX, k), FloorDiv(KeyY(p.key) - minY, k),
                          FloorDiv(KeyZ(p.key) - minZ, k)),
                      p.colour});
  // Ordering by colour within a block puts equal colours side by side, so the loop below can count
  // them as runs.
  std::sort(blocks.begin(), blocks.end(),
            [](const Placed& a, const Placed& b) { return a.key != b.key ? a.key < b.key : a.colour < b.colour; });
  std::vector<Placed> out;
  for (size_t i = 0; i < blocks.size();) {
    size_t j = i;
    std::uint8_t best = blocks[i].colour;
    size_t bestRun = 0;
    while (j < blocks.size() && blocks[j].key == blocks[i].key) {
      size_t r = j;
      while (r < blocks.size() && blocks[r].key == blocks[j].key && blocks[r].colour == blocks[j].colour) ++r;
      // Strictly greater, so a tie stays with the lower index, which comes first: colours 5, 5, 9,
      // 9 give 5.
      if (r - j > bestRun) bestRun = r - j, best = blocks[j].colour;
      j = r;
    }
    out.push_back({blocks[i].key, best});
    i = j;
  }
  return out;
}

engine::Color FromVox(std::uint32_t rgba) {
  return {static_cast<float>(rgba & 0xff) / 255.0f, static_cast<float>((rgba >> 8) & 0xff) / 255.0f,
          static_cast<float>((rgba >> 16) & 0xff) / 255.0f, static_cast<float>((rgba >> 24) & 0xff) / 255.0f};
}

}  // namespace

VoxImportResult ImportVox(const VoxFile& file, const VoxImportOptions& options) {
  VoxImportResult result;
  auto fail = [&](std::string message) {
    result.errors.push_back(std::move(message));
    return result;
  };
  if (file.models.empty()) return fail("the .vox file holds no model");
  if (options.maxVoxels < 1) return fail("the voxel limit must be at least 1");
  std::vector<Placed> cells;
  std::string error;
  if (!Place(file, cells, error)) return fail(error);
  if (cells.empty()) return fail("the .vox model has no voxels");
  result.sourceVoxels = cells.size();

  std::int64_t lo[3] = {KeyX(cells[0].key), KeyY(cells[0].key), KeyZ(cells[0].key)};
  std::int64_t hi[3] = {lo[0], lo[1], lo[2]};
  for (const Placed& p : cells) {
    const std::int64_t c[3] = {KeyX(p.key), KeyY(p.key), KeyZ(p.key)};
    for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], c[a]), hi[a] = std::max(hi[a], c[a]);
  }

  // The smallest factor that could reach the limit: k^3 cells merge at best.
  int k = 1;
  // With 50000 cells and a limit of 10000, k starts at 2, since 50000 / 8 is 6250. A flat sheet
  // merges at most k^2 cells into one, so the loop below still counts the real blocks.
  while (k < options.maxScaleDown &&
         static_cast<double>(cells.size()) / (static_cast<double>(k) * k * k) > static_cast<double>(options.maxVoxels))
    ++k;
  std::vector<Placed> scaled;
  float voxelSize = 0;
  std::int64_t shiftX = 0, shiftZ = 0;
  for (;; ++k) {
    // Each continue below comes back here with a larger k. The message takes scaled from the last
    // factor tried and lists the size as our x, z, y, which is the editor's x, y, z.
    if (k > options.maxScaleDown)
      return fail(fmt::format("the .vox model is too large to play: {} voxels, {} x {} x {} cells; even scaled down {} "
                              "times it would keep {} voxels (at most {}) or not fit the podium",
                              cells.size(), hi[0] - lo[0] + 1, hi[2] - lo[2] + 1, hi[1] - lo[1] + 1,
                              options.maxScaleDown, scaled.size(), options.maxVoxels));
    scaled = ScaleDown(cells, k, lo[0], lo[1], lo[2]);
    if (scaled.size() > options.maxVoxels) continue;
    // Centre the footprint on the podium; the lowest layer stands on it.
    std::int64_t bx0 = 0, bx1 = 0, bz0 = 0, bz1 = 0;
    bool first = true;
    for (const Placed& p : scaled) {
      std::int64_t x = KeyX(p.key), z = KeyZ(p.key);
      if (first) bx0 = bx1 = x, bz0 = bz1 = z, first = false;
      bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), bz0 = std::min(bz0, z), bz1 = std::max(bz1, z);
    }
    // Blocks 0 to 3 shift by 2 and become -2 to 1; blocks 0 to 2 shift by 1 and become -1 to 1.
    shiftX = FloorDiv(bx0 + bx1 + 1, 2);
    shiftZ = FloorDiv(bz0 + bz1 + 1, 2);
    float radiusCells = 0;
    std::int64_t top = 0;
    for (const Placed& p : scaled) {
      VoxelCell c{static_cast<int>(KeyX(p.key) - shiftX), 0, static_cast<int>(KeyZ(p.key) - shiftZ), 0, 0};
      radiusCells = std::max(radiusCells, CellFootprintRadius(c, 1.0f));
      top = std::max(top, KeyY(p.key));
    }
    if (options.voxelSize > 0) {
      // A size set by the caller is taken as it is: the minimum, the maximum and the podium radius
      // are not applied to it here.
      voxelSize = options.voxelSize;
    } else {
      voxelSize = std::min(options.maxVoxelSize, kPodiumRadius * 0.98f / radiusCells);
      if (voxelSize < options.minVoxelSize) continue;
    }
    if (top > kMaxGridCoordinate || radiusCells > static_cast<float>(kMaxGridCoordinate)) continue;
    break;
  }
  result.scaleDown = k;

  VoxelModel& m = result.model;
  m.name = options.name.empty() ? "Imported" : options.name;
  m.voxelSize = voxelSize;
  std::map<int, int> colourIndex;  // file colour -> palette index, by ascending file colour
  // The first pass collects the distinct colours and the second numbers them, so file colours 200,
  // 7 and 7 give 7 the index 0 and 200 the index 1.
  for (const Placed& p : scaled) colourIndex.emplace(p.colour, 0);
  for (auto& [fileColour, index] : colourIndex) {
    index = static_cast<int>(m.palette.size());
    // hasPalette is not consulted, so file.palette must be filled in even when the file carried
    // none.
    m.palette.push_back(FromVox(file.palette[static_cast<size_t>(fileColour)]));
  }
  m.voxels.reserve(scaled.size());
  for (const Placed& p : scaled)  // already in y, z, x order
    m.voxels.push_back({static_cast<int>(KeyX(p.key) - shiftX), static_cast<int>(KeyY(p.key)),
                        static_cast<int>(KeyZ(p.key) - shiftZ), colourIndex[p.colour], options.health});
  m.dependencyOffsets = options.offsets;
  m.dependencies = DeriveDependencies(m.voxels, m.dependencyOffsets);
  result.errors = ValidateVoxelModel(m);
  return result;
}

VoxImportResult ImportVoxBytes(const std::vector<std::uint8_t>& bytes, const VoxImportOptions& options) {
  VoxReadResult read = ReadVox(bytes);
  if (!read.Ok()) {
    VoxImportResult result;
    result.errors.push_back(read.error);
    return result;
  }
  return ImportVox(read.file, options);
}

VoxImportResult ImportVoxFile(const std::filesystem::path& path, const VoxImportOptions& options) {
  VoxImportResult result;
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  // Checked before reading, so an oversized file is refused without loading it. If the size cannot
  // be had, the read below reports why.
  if (!ec && size > kMaxVoxFileBytes) {
    result.errors.push_back(fmt::format("{}: {} bytes, larger than the {} a .vox file may have", path.string(), size,
                                        kMaxVoxFileBytes));
    return result;
  }
  engine::FileReadResult read = engine::ReadWholeFile(path);
  if (!read.Ok()) {
    result.errors.push_back(read.status == engine::FileReadResult::Status::NotFound ? path.string() + ": no such file"
                                                                                     : read.error);
    return result;
  }
  std::vector<std::uint8_t> bytes(read.data.begin(), read.data.end());
  result = ImportVoxBytes(bytes, options);
  for (std::string& e : result.errors) e = path.string() + ": " + e;
  return result;
}

}  // namespace game

/*
 * Reads a .vox file from memory into models, a palette and a list of placed instances. One pass
 * walks the chunks inside MAIN, pairing each SIZE with the XYZI after it and storing scene nodes
 * by id; only then is the scene graph walked from node 0, because nodes may refer to nodes and
 * models that come later. Sizes and counts from the file are checked against the bytes left or the
 * caller's limits before they are used. The first problem ends the read with a message and an
 * empty file.
 */
#include "tools/VoxFile.h"

#include <cstring>
#include <optional>
#include <set>

#include <fmt/format.h>

namespace game {

namespace {

// Builds the value byte by byte, lowest first, so neither the host's byte order nor the pointer's
// alignment matters. Each byte is widened before the shift to keep the top one out of a signed
// int's sign bit.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The id also goes into error messages, so bytes that do not print become '?'. Two damaged ids can
// therefore look the same.
std::string ChunkId(const std::uint8_t* p) {
  std::string id(reinterpret_cast<const char*>(p), 4);
  for (char& c : id)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  return id;
}

// Reads within one chunk's content; any read past its end fails instead of going on.
class Cursor {
 public:
  Cursor(const std::uint8_t* data, size_t size) : p_(data), size_(size) {}
  bool Int(std::int32_t& out) {
    // pos_ never exceeds size_, so the subtraction cannot wrap. Writing it as pos_ + 4 > size_
    // would lose that guarantee for large values.
    if (size_ - pos_ < 4) return false;
    out = static_cast<std::int32_t>(U32(p_ + pos_));
    pos_ += 4;
    return true;
  }
  bool String(std::string& out) {
    std::int32_t n = 0;
    // The sign is tested before the cast, as a negative length would turn into a huge size_t.
    // After a failure the length has already been consumed, so a Cursor that has failed should be
    // given up.
    if (!Int(n) || n < 0 || static_cast<size_t>(n) > size_ - pos_) return false;
    out.assign(reinterpret_cast<const char*>(p_ + pos_), static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return true;
  }
  bool Dict(std::map<std::string, std::string>& out) {
    std::int32_t n = 0;
    if (!Int(n) || n < 0) return false;
    // Each pair takes at least 8 bytes, so a count beyond that is damage, not a big dictionary.
    if (static_cast<size_t>(n) > (size_ - pos_) / 8) return false;
    for (std::int32_t i = 0; i < n; ++i) {
      std::string k, v;
      if (!String(k) || !String(v)) return false;
      // A key that is repeated keeps its last value.
      out[k] = v;
    }
    return true;
  }

 private:
  const std::uint8_t* p_;
  size_t size_;
  size_t pos_ = 0;
};

struct SceneNode {
  enum class Kind { Transform, Group, Shape } kind = Kind::Group;
  std::vector<int> children;  // transform: one child; group: many
  std::vector<int> models;    // shape
  int rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  int translation[3] = {0, 0, 0};
};

// The rotation byte: the column of the non-zero entry of rows 0 and 1 (two bits each), and the
// sign of each row (bits 4, 5, 6).
bool DecodeRotation(int bits, int out[3][3]) {
  int c0 = bits & 3, c1 = (bits >> 2) & 3;
  if (c0 > 2 || c1 > 2 || c0 == c1) return false;
  // The three columns are 0, 1 and 2 in some order and add up to 3, so the third follows from the
  // other two.
  int c2 = 3 - c0 - c1;
  int cols[3] = {c0, c1, c2};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[r][c] = 0;
    // For 17, columns 1 and 0 are read for the first two rows and bit 4 makes row 0 negative. The
    // rows are (0,-1,0), (1,0,0), (0,0,1), which takes (x, y, z) to (-y, x, z), a quarter turn
    // about z. The signs are independent, so a reflection can come out as well: 20 negates x
    // alone.
    out[r][cols[r]] = (bits >> (4 + r)) & 1 ? -1 : 1;
  }
  return true;
}

bool ParseInt(const std::string& s, int& out) {
  // Eleven characters cannot overflow the long long below, so the range check at the end is
  // enough. On failure out is left as it was.
  if (s.empty() || s.size() > 11) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  if (s[0] == '-') v = -v;
  if (v < -1'000'000 || v > 1'000'000) return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseTranslation(const std::string& s, int out[3]) {
  int k = 0;
  size_t start = 0;
  while (start <= s.size() && k < 3) {
    size_t end = s.find(' ', start);
    if (end == std::string::npos) end = s.size();
    // An empty piece comes from a leading, doubled or trailing space and is passed over. When the
    // text runs out, start becomes size + 1, which ends the loop; out may then be partly filled,
    // so it counts only if the result is true.
    if (end > start) {
      if (!ParseInt(s.substr(start, end - start), out[k])) return false;
      ++k;
    }
    start = end + 1;
  }
  return k == 3;
}

}  // namespace

const std::array<std::uint32_t, 256>& VoxDefaultPalette() {
  // Built once, on the first call, and shared by reference afterwards.
  static const std::array<std::uint32_t, 256> palette = [] {
    std::array<std::uint32_t, 256> p{};
    // A 6-level colour cube without black, blue varying fastest, then ramps of blue, green,
    // red and grey.
    static const std::uint32_t levels[6] = {0xff, 0xcc, 0x99, 0x66, 0x33, 0x00};
    // Entry 0 stays zero because voxels may not use colour index 0. The cube fills 1 to 215 (6 * 6
    // * 6 less black), the three colour ramps 216 to 245 and the grey one 246 to 255, which uses
    // up the array exactly.
    size_t i = 1;
    for (std::uint32_t r : levels)
      for (std::uint32_t g : levels)
        for (std::uint32_t b : levels)
          if (r | g | b) p[i++] = 0xff000000u | (b << 16) | (g << 8) | r;
    static const std::uint32_t ramp[10] = {0xee, 0xdd, 0xbb, 0xaa, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    for (int channel : {2, 1, 0})
      for (std::uint32_t v : ramp) p[i++] = 0xff000000u | (v << (8 * channel));
    for (std::uint32_t v : ramp) p[i++] = 0xff000000u | (v << 16) | (v << 8) | v;
    return p;
  }();
  return palette;
}

VoxReadResult ReadVox(const std::vector<std::uint8_t>& bytes, const VoxReadLimits& limits) {
  return ReadVox(bytes.data(), bytes.size(), limits);
}

VoxReadResult ReadVox(const std::uint8_t* data, size_t size, const VoxReadLimits& limits) {
  VoxReadResult result;
  VoxFile& f = result.file;
  // Clears whatever was read so far, so a failed read never hands out half a file. f still refers
  // to the cleared object.
  auto fail = [&](std::string message) {
    result.error = std::move(message);
    result.file = VoxFile{};
    return result;
  };
  if (size < 8 || std::memcmp(data, "VOX ", 4) != 0) return fail("not a .vox file (it does not start with \"VOX \")");
  f.version = static_cast<int>(U32(data + 4));
  if (size < 20) return fail("damaged .vox file: it ends before its MAIN chunk");
  if (std::memcmp(data + 8, "MAIN", 4) != 0)
    return fail(fmt::format("damaged .vox file: the first chunk is '{}', not MAIN", ChunkId(data + 8)));
  // The 8-byte file header and MAIN's own 12-byte header (id, content size, children size) make up
  // the 20 bytes where the content starts.
  const size_t mainContent = U32(data + 12), mainChildren = U32(data + 16);
  size_t pos = 20;
  if (mainContent > size - pos) return fail("damaged .vox file: MAIN's content runs past the end of the file");
  pos += mainContent;
  if (mainChildren > size - pos)
    return fail(fmt::format("damaged .vox file: MAIN announces {} bytes of chunks, only {} remain", mainChildren,
                            size - pos));
  // Chunks are read up to the end MAIN announces; bytes after that are ignored.
  const size_t end = pos + mainChildren;

  std::map<int, SceneNode> nodes;
  // Holds the dimensions from a SIZE until its XYZI arrives. It is empty between pairs, which is
  // how two SIZEs in a row, a lone XYZI and a last SIZE without voxels are all noticed.
  std::optional<VoxModelData> pendingSize;
  size_t totalVoxels = 0;
  std::set<std::string> skipped;
  while (pos < end) {
    if (end - pos < 12)
      return fail(fmt::format("damaged .vox file: a chunk header at byte {} is cut off", pos));
    const std::uint8_t* h = data + pos;
    const std::string id = ChunkId(h);
    const size_t n = U32(h + 4), m = U32(h + 8);
    const size_t at = pos;
    pos += 12;
    // Sizes are compared with what remains instead of being added to pos first, so a huge claim
    // cannot wrap around. This keeps pos at or below end for the whole loop.
    if (n > end - pos)
      return fail(fmt::format("damaged .vox file: chunk '{}' at byte {} claims {} bytes, only {} remain", id, at, n,
                              end - pos));
    const std::uint8_t* c = data + pos;
    pos += n;
    if (m > end - pos)
      return fail(fmt::format("damaged .vox file: chunk '{}' at byte {} claims {} bytes of children, only {} remain", id,
                              at, m, end - pos));
    pos += m;  // no chunk we read has children of its own

    // Only the length is checked. The number of models comes from the SIZE and XYZI pairs actually
    // found.
    if (id == "PACK") {
      if (n < 4) return fail(fmt::format("damaged .vox file: PACK at byte {} is too short", at));
    } else if (id == "SIZE") {
      if (n < 12) return fail(fmt::format("damaged .vox file: SIZE at byte {} is too short", at));
      if (pendingSize) return fail(fmt::format("damaged .vox file: SIZE at byte {} follows a SIZE without XYZI", at));
      auto sx = static_cast<std::int32_t>(U32(c)), sy = static_cast<std::int32_t>(U32(c + 4)),
           sz = static_cast<std::int32_t>(U32(c + 8));
      // The sides are read as signed, so a value above the int32 range turns negative and fails
      // the lower bound.
      if (sx < 1 || sy < 1 || sz < 1 || sx > limits.maxModelSize || sy > limits.maxModelSize ||
          sz > limits.maxModelSize)
        return fail(fmt::format("the .vox model at byte {} measures {} x {} x {}; each side must be 1 to {}", at, sx, sy,
                                sz, limits.maxModelSize));
      if (f.models.size() >= limits.maxModels)
        return fail(fmt::format("the .vox file holds more than {} models", limits.maxModels));
      pendingSize = VoxModelData{sx, sy, sz, {}};
    } else if (id == "XYZI") {
      if (!pendingSize) return fail(fmt::format("damaged .vox file: XYZI at byte {} has no SIZE before it", at));
      if (n < 4) return fail(fmt::format("damaged .vox file: XYZI at byte {} is too short", at));
      const size_t count = U32(c);
      // Four bytes per voxel follow the four of the count, so a chunk of 20 bytes holds at most 4.
      // Checking before the reserve below keeps the allocation in proportion to the data present.
      if (count > (n - 4) / 4)
        return fail(fmt::format("damaged .vox file: XYZI at byte {} announces {} voxels, its {} bytes hold {}", at, count,
                                n, (n - 4) / 4));
      // totalVoxels never passes the limit, so this subtraction cannot wrap either. The limit is
      // for the whole file, not for one model.
      if (count > limits.maxTotalVoxels - totalVoxels)
        return fail(fmt::format("the .vox file holds more than {} voxels", limits.maxTotalVoxels));
      totalVoxels += count;
      VoxModelData model = std::move(*pendingSize);
      pendingSize.reset();
      model.voxels.reserve(count);
      for (size_t i = 0; i < count; ++i) {
        const std::uint8_t* v = c + 4 + i * 4;
        if (v[0] >= model.sizeX || v[1] >= model.sizeY || v[2] >= model.sizeZ)
          return fail(fmt::format("damaged .vox file: voxel {} of model {} at ({}, {}, {}) lies outside its {} x {} x {}",
                                  i, f.models.size(), v[0], v[1], v[2], model.sizeX, model.sizeY, model.sizeZ));
        if (v[3] == 0)
          return fail(fmt::format("damaged .vox file: voxel {} of model {} has colour index 0", i, f.models.size()));
        model.voxels.push_back({v[0], v[1], v[2], v[3]});
      }
      f.models.push_back(std::move(model));
    } else if (id == "RGBA") {
      if (n < 1024) return fail(fmt::format("damaged .vox file: RGBA at byte {} holds {} bytes, not 1024", at, n));
      // Colour index i uses entry i - 1.
      for (int i = 0; i < 255; ++i) f.palette[static_cast<size_t>(i + 1)] = U32(c + i * 4);
      f.hasPalette = true;
    } else if (id == "nTRN" || id == "nGRP" || id == "nSHP") {
      Cursor r(c, n);
      std::int32_t nodeId = 0;
      std::map<std::string, std::string> attributes;
      auto damaged = [&] { return fail(fmt::format("damaged .vox file: scene node '{}' at byte {} is cut off", id, at)); };
      if (!r.Int(nodeId) || !r.Dict(attributes)) return damaged();
      if (nodes.size() >= limits.maxModels * 4 || nodeId < 0)
        return fail(fmt::format("damaged .vox file: scene node {} at byte {} is not usable", nodeId, at));
      SceneNode node;
      if (id == "nTRN") {
        node.kind = SceneNode::Kind::Transform;
        std::int32_t child = 0, reserved = 0, layer = 0, frames = 0;
        if (!r.Int(child) || !r.Int(reserved) || !r.Int(layer) || !r.Int(frames) || frames < 0) return damaged();
        node.children.push_back(child);
        for (std::int32_t k = 0; k < frames; ++k) {
          std::map<std::string, std::string> frame;
          if (!r.Dict(frame)) return damaged();
          // Later frames are still read, so that a damaged one is noticed, but they have no effect
          // on the pose.
          if (k != 0) continue;  // the first frame is the model's pose
          // A frame without "_t" or "_r" keeps the node's defaults, no shift and no turn.
          if (auto t = frame.find("_t"); t != frame.end() && !ParseTranslation(t->second, node.translation))
            return fail(fmt::format("damaged .vox file: translation \"{}\" of node {} is not three integers",
                                    t->second, nodeId));
          int bits = 0;
          if (auto rot = frame.find("_r"); rot != frame.end() &&
                                           (!ParseInt(rot->second, bits) || !DecodeRotation(bits, node.rotation)))
            return fail(fmt::format("damaged .vox file: rotation \"{}\" of node {} is not a rotation", rot->second,
                                    nodeId));
        }
      } else if (id == "nGRP") {
        node.kind = SceneNode::Kind::Group;
        std::int32_t count = 0;
        // Each child takes four bytes, so a count above n / 4 cannot be true and is refused before
        // the loop.
        if (!r.Int(count) || count < 0 || count > static_cast<std::int32_t>(n / 4)) return damaged();
        for (std::int32_t k = 0; k < count; ++k) {
          std::int32_t child = 0;
          if (!r.Int(child)) return damaged();
          node.children.push_back(child);
        }
      } else {
        node.kind = SceneNode::Kind::Shape;
        std::int32_t count = 0;
        if (!r.Int(count) || count < 0 || count > static_cast<std::int32_t>(n / 4)) return damaged();
        for (std::int32_t k = 0; k < count; ++k) {
          std::int32_t model = 0;
          std::map<std::string, std::string> modelAttributes;
          if (!r.Int(model) || !r.Dict(modelAttributes)) return damaged();
          // The index is not checked yet, because the model it names may stand further on in the
          // file. The walk below checks it once all models are known.
          node.models.push_back(model);
        }
      }
      if (!nodes.emplace(nodeId, std::move(node)).second)
        return fail(fmt::format("damaged .vox file: scene node {} is given twice", nodeId));
    } else if (skipped.insert(id).second) {
      f.skippedChunks.push_back(id);
    }
  }
  if (pendingSize) return fail("damaged .vox file: its last SIZE has no XYZI");
  if (f.models.empty()) return fail("the .vox file holds no model");
  // Decided after the last chunk, since an RGBA may come after the models that use it.
  if (!f.hasPalette) f.palette = VoxDefaultPalette();

  // Place every shape reached from the root transform, composing the transforms on the way.
  if (!nodes.empty()) {
    if (!nodes.count(0)) return fail("damaged .vox file: its scene graph has no root node 0");
    struct Visit {
      int node;
      int depth;
      int rotation[3][3];
      int translation[3];
    };
    // An explicit stack, so the depth of a file's graph does not use up the call stack. Each entry
    // carries the pose composed so far.
    std::vector<Visit> stack;
    Visit root{0, 0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
    stack.push_back(root);
    size_t visits = 0;
    while (!stack.empty()) {
      Visit v = stack.back();
      stack.pop_back();
      // Visited nodes are not remembered, because a node reached by two paths is meant to be
      // placed twice. This budget and the depth limit below are what stop a cycle, and also a
      // graph whose shared nodes multiply the number of paths.
      if (++visits > limits.maxInstances * 16)
        return fail("damaged .vox file: its scene graph visits too many nodes");
      if (v.depth > limits.maxSceneDepth)
        return fail(fmt::format("damaged .vox file: its scene graph is deeper than {} (a cycle?)", limits.maxSceneDepth));
      auto it = nodes.find(v.node);
      if (it == nodes.end())
        return fail(fmt::format("damaged .vox file: its scene graph refers to a missing node {}", v.node));
      const SceneNode& node = it->second;
      if (node.kind == SceneNode::Kind::Shape) {
        // Several models in one shape node are all placed with the same pose.
        for (int model : node.models) {
          if (model < 0 || static_cast<size_t>(model) >= f.models.size())
            return fail(fmt::format("damaged .vox file: a shape node refers to model {} of {}", model, f.models.size()));
          if (f.instances.size() >= limits.maxInstances)
            return fail(fmt::format("the .vox scene places more than {} models", limits.maxInstances));
          VoxInstance inst;
          inst.model = model;
          std::memcpy(inst.rotation, v.rotation, sizeof inst.rotation);
          std::memcpy(inst.translation, v.translation, sizeof inst.translation);
          f.instances.push_back(inst);
        }
        continue;
      }
      // A group hands its parent's pose on unchanged; only a transform alters it. The result goes
      // into a copy because the sums below still read the parent's values from v.
      Visit next = v;
      next.depth = v.depth + 1;
      if (node.kind == SceneNode::Kind::Transform) {
        // parent ∘ this: R = Rp * R, T = Rp * T + Tp
        for (int r = 0; r < 3; ++r) {
          next.translation[r] = v.translation[r];
          for (int c = 0; c < 3; ++c) {
            next.rotation[r][c] = 0;
            for (int k = 0; k < 3; ++k) next.rotation[r][c] += v.rotation[r][k] * node.rotation[k][c];
            // The child's shift is turned by the parent before it is added. With the quarter turn
            // of rotation 17 and a parent shift of (10, 0, 0), a child shift of (5, 0, 0) becomes
            // (0, 5, 0) and the total is (10, 5, 0).
            next.translation[r] += v.rotation[r][c] * node.translation[c];
          }
        }
      }
      // Children in reverse, so they are placed in file order.
      for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) {
        next.node = *c;
        stack.push_back(next);
      }
    }
  }
  return result;
}

}  // namespace game

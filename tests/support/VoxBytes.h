// Writes small .vox files byte by byte for the importer's tests.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vktest {

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first, whatever the host's byte order: 150 becomes 96 00 00 00 in hex.
inline void PutU32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// A byte count and then the bytes, with no terminating zero.
inline void PutString(Bytes& b, const std::string& s) {
  PutU32(b, static_cast<std::uint32_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
// The pair count comes first, then each key and value in the order given; an empty dictionary is
// four zero bytes.
inline void PutDict(Bytes& b, const std::vector<std::pair<std::string, std::string>>& d) {
  PutU32(b, static_cast<std::uint32_t>(d.size()));
  for (auto& [k, v] : d) PutString(b, k), PutString(b, v);
}

// The id must be four characters long, or the header shifts. Neither size counts the 12-byte
// header itself, but the children's size includes their own headers, since they arrive as finished
// chunks.
inline Bytes Chunk(const std::string& id, const Bytes& content, const Bytes& children = {}) {
  Bytes b(id.begin(), id.end());
  PutU32(b, static_cast<std::uint32_t>(content.size()));
  PutU32(b, static_cast<std::uint32_t>(children.size()));
  b.insert(b.end(), content.begin(), content.end());
  b.insert(b.end(), children.begin(), children.end());
  return b;
}

struct VoxPoint {
  int x, y, z, colour;
};

inline Bytes SizeChunk(int x, int y, int z) {
  Bytes c;
  PutU32(c, static_cast<std::uint32_t>(x)), PutU32(c, static_cast<std::uint32_t>(y)),
      PutU32(c, static_cast<std::uint32_t>(z));
  return Chunk("SIZE", c);
}

// Each field is cut to one byte, so 256 would be written as 0; keep coordinates and colour within
// 0 to 255.
inline Bytes XyziChunk(const std::vector<VoxPoint>& points) {
  Bytes c;
  PutU32(c, static_cast<std::uint32_t>(points.size()));
  for (const VoxPoint& p : points)
    for (int v : {p.x, p.y, p.z, p.colour}) c.push_back(static_cast<std::uint8_t>(v));
  return Chunk("XYZI", c);
}

// 255 entries; entry i - 1 is colour index i. Colour i is (i, 255 - i, 7, 255).
inline Bytes RgbaChunk() {
  Bytes c;
  // The loop also writes a 256th entry, where the casts wrap: i = 256 gives (0, 255, 7, 255). That
  // brings the content to 256 * 4 = 1024 bytes.
  for (int i = 1; i <= 256; ++i)
    c.push_back(static_cast<std::uint8_t>(i)), c.push_back(static_cast<std::uint8_t>(255 - i)), c.push_back(7),
        c.push_back(255);
  return Chunk("RGBA", c);
}

// An empty translation or rotation leaves its key out of the frame's dictionary instead of writing
// an empty value. The frame count stays 1 either way, so with both empty the node still carries
// one empty dictionary.
inline Bytes TransformNode(int id, int child, const std::string& translation, const std::string& rotation = {}) {
  Bytes c;
  PutU32(c, static_cast<std::uint32_t>(id));
  PutDict(c, {});
  PutU32(c, static_cast<std::uint32_t>(child));
  PutU32(c, 0xffffffffu);  // reserved
  PutU32(c, 0);            // layer
  PutU32(c, 1);            // frames
  std::vector<std::pair<std::string, std::string>> frame;
  if (!translation.empty()) frame.emplace_back("_t", translation);
  if (!rotation.empty()) frame.emplace_back("_r", rotation);
  PutDict(c, frame);
  return Chunk("nTRN", c);
}

inline Bytes GroupNode(int id, const std::vector<int>& children) {
  Bytes c;
  PutU32(c, static_cast<std::uint32_t>(id));
  PutDict(c, {});
  PutU32(c, static_cast<std::uint32_t>(children.size()));
  for (int ch : children) PutU32(c, static_cast<std::uint32_t>(ch));
  return Chunk("nGRP", c);
}

// Refers to exactly one model; the last empty dictionary belongs to that model, the first to the
// node.
inline Bytes ShapeNode(int id, int model) {
  Bytes c;
  PutU32(c, static_cast<std::uint32_t>(id));
  PutDict(c, {});
  PutU32(c, 1);
  PutU32(c, static_cast<std::uint32_t>(model));
  PutDict(c, {});
  return Chunk("nSHP", c);
}

// The chunks become children of MAIN in the order given, and MAIN has no content of its own. With
// no chunks the file is 20 bytes: magic, version and one 12-byte header.
inline Bytes VoxFileBytes(const std::vector<Bytes>& chunks, std::uint32_t version = 150) {
  Bytes children;
  for (const Bytes& c : chunks) children.insert(children.end(), c.begin(), c.end());
  Bytes b{'V', 'O', 'X', ' '};
  PutU32(b, version);
  Bytes main = Chunk("MAIN", {}, children);
  b.insert(b.end(), main.begin(), main.end());
  return b;
}

}  // namespace vktest

/*
 * Turns a JSON list of shapes into a voxel model. Each definition becomes a Shape holding a point
 * test and a bounding box; the boxes of the painting shapes size a grid, and each cell centre in
 * it is put to the shapes in list order. The resulting cells are written back into JSON and passed
 * through the model file parser, so a generated model meets the same checks as a loaded one.
 * Problems collect in one error list, and shape reading carries on after a bad shape so that one
 * run reports as many as it can.
 */
#include "tools/ShapeGenerator.h"

#include <cmath>
#include <functional>
#include <memory>

#include <fmt/format.h>

#include "game/level/JsonFields.h"
#include "game/level/VoxelGrid.h"
#include "game/level/VoxelModelFile.h"

namespace game {

namespace {

using engine::Vec3;
using nlohmann::json;

// A grid larger than this per axis is a mistake in the definition, not a level.
constexpr int kMaxCellsPerAxis = 1024;
// 64 million cells is a cube of 400 per side, so a model can pass the per-axis limit on each axis
// and still be refused here.
constexpr std::int64_t kMaxGridCells = 64'000'000;

// Used to size the grid only. A box that is too large costs time, while one that is too small cuts
// cells off the model.
struct Box3 {
  Vec3 min, max;
};

struct Vec2 {
  float u = 0, v = 0;
};

// Even-odd test: counts the edges crossed by a ray from the point towards larger u, flipping the
// answer at each one. Comparing with > on both ends gives a vertex to one side only and skips
// horizontal edges, so the division never has a zero divisor. For the triangle (-1,0), (1,0),
// (0,2) and the point (0,1), the left edge crosses at u = -0.5 and does not count, the right one
// at 0.5 does, so the point is inside.
bool InsidePolygon(const std::vector<Vec2>& poly, float u, float v) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2& a = poly[i];
    const Vec2& b = poly[j];
    if ((a.v > v) != (b.v > v) && u < (b.u - a.u) * (v - a.v) / (b.v - a.v) + a.u) inside = !inside;
  }
  return inside;
}

// One entry of the shape list, ready to test. Both inside and bounds already include the mirror,
// so code using a Shape need not know about it. ReadShape sets these two only on success; after a
// failure inside is empty and must not be called.
struct Shape {
  std::function<bool(Vec3)> inside;
  Box3 bounds;
  int colour = 0;
  float health = 1;
  bool subtract = false;
  int hollow = 0;  // cells of wall kept; 0 = solid
  // Stripes or checker: colour picked by the cell's world position.
  std::vector<int> patternColours;
  int patternAxis = 1;
  float patternPeriod = 0;
  bool checker = false;

  int ColourAt(Vec3 p) const {
    if (patternColours.empty() || patternPeriod <= 0) return colour;
    long long band;
    if (checker) {
      // Adding the band numbers of the three axes makes the sum change by one across any face
      // between blocks, which alternates the colours in all directions.
      band = static_cast<long long>(std::floor(p.x / patternPeriod)) +
             static_cast<long long>(std::floor(p.y / patternPeriod)) +
             static_cast<long long>(std::floor(p.z / patternPeriod));
    } else {
      band = static_cast<long long>(std::floor(p[patternAxis] / patternPeriod));
    }
    long long n = static_cast<long long>(patternColours.size());
    // The remainder is negative below zero, so it is shifted back into range: with three colours,
    // band -1 gives -1, then 2, the last colour. Stripes therefore go on in the same order through
    // the origin.
    return patternColours[static_cast<size_t>(((band % n) + n) % n)];
  }
};

int AxisIndex(const std::string& name) { return name == "x" ? 0 : name == "y" ? 1 : name == "z" ? 2 : -1; }

// Reads one shape; false (with errors) when it cannot be built.
bool ReadShape(const json& j, const std::string& path, float defaultHealth, FieldErrors& e, Shape& shape) {
  if (!j.is_object()) {
    e.Add("{}: expected an object", path);
    return false;
  }
  FieldReader r(j, path, e);
  // The error count on entry. Any error added from here on, even in an optional field, makes the
  // shape fail at the end, which lets the checks below carry on and gather more messages first.
  size_t before = e.Total();
  std::string type;
  r.String("type", type, true);
  shape.health = defaultHealth;
  r.Integer("colour", shape.colour, false);
  r.Number("health", shape.health, false);
  r.Bool("subtract", shape.subtract, false);
  r.Integer("hollow", shape.hollow, false);
  if (shape.hollow < 0 || shape.hollow > 16) e.Add("{}: {} is not in [0, 16]", r.Field("hollow"), shape.hollow);
  std::string mirror;
  r.String("mirror", mirror, false);
  int mirrorAxis = mirror.empty() ? -1 : AxisIndex(mirror);
  if (!mirror.empty() && (mirrorAxis < 0 || mirrorAxis == 1))
    e.Add("{}: expected \"x\" or \"z\", found \"{}\"", r.Field("mirror"), mirror);
  if (const json* p = r.Get("pattern", false)) {
    FieldReader pr(*p, r.Field("pattern"), e);
    pr.RejectUnknown({"axis", "period", "colours", "kind"});
    std::string axis = "y", kind = "stripes";
    pr.String("axis", axis, false);
    pr.String("kind", kind, false);
    pr.Number("period", shape.patternPeriod, true);
    // An unknown name leaves -1 here, which would be a bad index in ColourAt. The error added just
    // below gets the shape rejected before its colours are ever asked for.
    shape.patternAxis = AxisIndex(axis);
    shape.checker = kind == "checker";
    if (shape.patternAxis < 0) e.Add("{}: expected \"x\", \"y\" or \"z\"", pr.Field("axis"));
    if (kind != "stripes" && kind != "checker") e.Add("{}: expected \"stripes\" or \"checker\"", pr.Field("kind"));
    if (!(shape.patternPeriod > 0)) e.Add("{}: must be above 0", pr.Field("period"));
    const json* colours = pr.Get("colours", true);
    if (colours && (!colours->is_array() || colours->empty()))
      e.Add("{}: expected a non-empty list of palette indices", pr.Field("colours"));
    else if (colours)
      for (size_t i = 0; i < colours->size(); ++i) {
        std::int64_t c = 0;
        if (!IntegerIn((*colours)[i], 0, 255, c)) e.Add("{}[{}]: expected a palette index", pr.Field("colours"), i);
        shape.patternColours.push_back(static_cast<int>(c));
      }
  }

  std::function<bool(Vec3)> inside;
  Box3 b;
  if (type == "box") {
    r.RejectUnknown({"type", "colour", "health", "subtract", "hollow", "mirror", "pattern", "min", "max"});
    Vec3 lo, hi;
    r.Vector("min", lo, true);
    r.Vector("max", hi, true);
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) e.Add("{}: min must not exceed max", path);
    inside = [lo, hi](Vec3 p) {
      return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    };
    b = {lo, hi};
  } else if (type == "cylinder" || type == "cone") {
    r.RejectUnknown({"type", "colour", "health", "subtract", "hollow", "mirror", "pattern", "center", "radius",
                     "height", "axis", "innerRadius", "topRadius"});
    Vec3 c;
    float radius = 0, height = 0, inner = 0;
    // A negative top means "not given": a cylinder then takes its base radius at the top as well,
    // while a cone defaults to a point. Setting topRadius tapers either of them.
    float top = type == "cone" ? 0.0f : -1.0f;
    std::string axisName = "y";
    r.Vector("center", c, true);
    r.Number("radius", radius, true);
    r.Number("height", height, true);
    r.Number("innerRadius", inner, false);
    r.Number("topRadius", top, false);
    r.String("axis", axisName, false);
    if (top < 0) top = radius;
    int axis = AxisIndex(axisName);
    if (axis < 0) e.Add("{}: expected \"x\", \"y\" or \"z\"", r.Field("axis"));
    if (!(radius > 0) || !(height > 0)) e.Add("{}: radius and height must be above 0", path);
    if (inner < 0 || inner >= std::max(radius, top)) e.Add("{}: innerRadius must be in [0, radius)", path);
    // Without a valid axis the indices below would be computed from -1, so this failure cannot
    // wait for the common check at the end.
    if (axis < 0) return false;
    // The two axes across the length, found by stepping round x, y, z. For axis y (1) they are z
    // (2) and x (0).
    int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
    inside = [=](Vec3 p) {
      float h = p[axis] - c[axis];
      if (h < 0 || h > height) return false;
      // The radius runs in a straight line from base to top. A cone of radius 1.5 and height 1.5
      // has 1.5 - 1.5 / 3 = 1.0 left at h = 0.5. The inner radius does not taper.
      float rr = radius + (top - radius) * (h / height);
      float d1 = p[a1] - c[a1], d2 = p[a2] - c[a2];
      float d = d1 * d1 + d2 * d2;
      return d <= rr * rr && d >= inner * inner;
    };
    float big = std::max(radius, top);
    b.min = b.max = c;
    // The centre is that of the base, not of the body, so the box grows by height in the positive
    // direction only.
    b.min[a1] -= big, b.max[a1] += big, b.min[a2] -= big, b.max[a2] += big, b.max[axis] += height;
  } else if (type == "ellipsoid" || type == "sphere") {
    r.RejectUnknown({"type", "colour", "health", "subtract", "hollow", "mirror", "pattern", "center", "radii",
                     "radius"});
    Vec3 c, radii;
    float radius = 0;
    r.Vector("center", c, true);
    if (type == "sphere") {
      r.Number("radius", radius, true);
      radii = {radius, radius, radius};
    } else {
      r.Vector("radii", radii, true);
    }
    if (!(radii.x > 0 && radii.y > 0 && radii.z > 0)) e.Add("{}: radii must be above 0", path);
    inside = [c, radii](Vec3 p) {
      Vec3 d{(p.x - c.x) / radii.x, (p.y - c.y) / radii.y, (p.z - c.z) / radii.z};
      return d.SqrLength() <= 1.0f;
    };
    b = {c - radii, c + radii};
  } else if (type == "revolve") {
    r.RejectUnknown({"type", "colour", "health", "subtract", "hollow", "mirror", "pattern", "center", "profile"});
    Vec3 c;
    r.Vector("center", c, true);
    std::vector<Vec2> profile;  // (height, radius)
    const json* pj = r.Get("profile", true);
    if (pj && (!pj->is_array() || pj->size() < 2)) e.Add("{}: expected at least two [height, radius] points", r.Field("profile"));
    else if (pj)
      for (size_t i = 0; i < pj->size(); ++i) {
        const json& pt = (*pj)[i];
        double h = 0, rad = 0;
        if (!pt.is_array() || pt.size() != 2 || !NumberIn(pt[0], -100, 100, h) || !NumberIn(pt[1], 0, 100, rad)) {
          e.Add("{}[{}]: expected [height, radius] with radius at least 0", r.Field("profile"), i);
          continue;
        }
        if (!profile.empty() && h < profile.back().u) e.Add("{}[{}]: heights must not decrease", r.Field("profile"), i);
        profile.push_back({static_cast<float>(h), static_cast<float>(rad)});
      }
    // The bounds below need a first and a last point, and the radius lookup needs a segment, so
    // too few usable points end the shape here.
    if (profile.size() < 2) return false;
    inside = [c, profile](Vec3 p) {
      float h = p.y - c.y;
      if (h < profile.front().u || h > profile.back().u) return false;
      float rr = profile.back().v;
      for (size_t i = 1; i < profile.size(); ++i)
        if (h <= profile[i].u) {
          float span = profile[i].u - profile[i - 1].u;
          // Linear between two points: with [0, 1.2] and [0.4, 0.8], h = 0.2 gives t = 0.5 and a
          // radius of 1.0. The span can be zero here only when the first two points share a
          // height, as later ones are caught by the previous segment; the second radius is then
          // used and nothing is divided by zero.
          float t = span > 0 ? (h - profile[i - 1].u) / span : 1.0f;
          rr = profile[i - 1].v + (profile[i].v - profile[i - 1].v) * t;
          break;
        }
      float dx = p.x - c.x, dz = p.z - c.z;
      return dx * dx + dz * dz <= rr * rr;
    };
    float big = 0;
    for (const auto& pt : profile) big = std::max(big, pt.v);
    b = {{c.x - big, c.y + profile.front().u, c.z - big}, {c.x + big, c.y + profile.back().u, c.z + big}};
  } else if (type == "extrude") {
    r.RejectUnknown({"type", "colour", "health", "subtract", "hollow", "mirror", "pattern", "plane", "polygon", "from",
                     "to"});
    std::string plane = "xy";
    float from = 0, to = 0;
    r.String("plane", plane, false);
    r.Number("from", from, true);
    r.Number("to", to, true);
    if (from > to) e.Add("{}: from must not exceed to", path);
    // The polygon's two axes and the extrusion axis.
    int ua, va, wa;
    // The polygon's first coordinate goes to ua and its second to va, so for "zy" a point [2, 3]
    // means z = 2 and y = 3, and from and to run along x.
    if (plane == "xy") ua = 0, va = 1, wa = 2;
    else if (plane == "zy") ua = 2, va = 1, wa = 0;
    else if (plane == "xz") ua = 0, va = 2, wa = 1;
    else {
      e.Add("{}: expected \"xy\", \"zy\" or \"xz\"", r.Field("plane"));
      return false;
    }
    std::vector<Vec2> poly;
    const json* pj = r.Get("polygon", true);
    if (pj && (!pj->is_array() || pj->size() < 3)) e.Add("{}: expected at least three [u, v] points", r.Field("polygon"));
    else if (pj)
      for (size_t i = 0; i < pj->size(); ++i) {
        const json& pt = (*pj)[i];
        double u = 0, v = 0;
        if (!pt.is_array() || pt.size() != 2 || !NumberIn(pt[0], -100, 100, u) || !NumberIn(pt[1], -100, 100, v)) {
          e.Add("{}[{}]: expected [u, v]", r.Field("polygon"), i);
          continue;
        }
        poly.push_back({static_cast<float>(u), static_cast<float>(v)});
      }
    if (poly.size() < 3) return false;
    inside = [=](Vec3 p) { return p[wa] >= from && p[wa] <= to && InsidePolygon(poly, p[ua], p[va]); };
    // Starts inside out so that the first point replaces both ends; points are limited to 100
    // either way. The third axis is not touched by the loop and is set from the extrusion range
    // after it.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const auto& pt : poly) {
      lo[ua] = std::min(lo[ua], pt.u), hi[ua] = std::max(hi[ua], pt.u);
      lo[va] = std::min(lo[va], pt.v), hi[va] = std::max(hi[va], pt.v);
    }
    lo[wa] = from, hi[wa] = to;
    b = {lo, hi};
  } else {
    if (!type.empty())
      e.Add("{}: unknown shape \"{}\" (box, cylinder, cone, sphere, ellipsoid, revolve, extrude)", r.Field("type"), type);
    return false;
  }
  if (e.Total() != before) return false;
  // Mirroring is about the world plane at 0, not the shape's own centre, and keeps the original: a
  // point counts if it or its reflection is inside. The box widens to match, so a box from x = 1
  // to 2 gets bounds from -2 to 2.
  if (mirrorAxis >= 0) {
    auto base = inside;
    inside = [base, mirrorAxis](Vec3 p) {
      Vec3 q = p;
      q[mirrorAxis] = -q[mirrorAxis];
      return base(p) || base(q);
    };
    float m = std::max(std::fabs(b.min[mirrorAxis]), std::fabs(b.max[mirrorAxis]));
    b.min[mirrorAxis] = -m, b.max[mirrorAxis] = m;
  }
  shape.inside = std::move(inside);
  shape.bounds = b;
  return true;
}

bool ValidStem(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  return true;
}

}  // namespace

GeneratedModel GenerateModel(const json& def) {
  GeneratedModel out;
  FieldErrors e(out.errors);
  if (!def.is_object()) {
    e.Add("expected a JSON object");
    e.Finish();
    return out;
  }
  FieldReader r(def, "", e);
  r.RejectUnknown({"name", "output", "voxelSize", "voxelRange", "palette", "health", "dependencies", "gradient",
                   "scene", "shapes"});
  r.String("output", out.output, true);
  if (r.Get("output", false) && !ValidStem(out.output))
    e.Add("output: \"{}\" is not a file stem of a-z, 0-9, '-' and '_'", out.output);
  float voxelSize = 0, health = 1;
  r.Number("voxelSize", voxelSize, true);
  if (r.Get("voxelSize", false) && !(voxelSize >= 0.01f && voxelSize <= 1))
    e.Add("voxelSize: {} is not in [0.01, 1]", voxelSize);
  r.Number("health", health, false);
  std::int64_t minVoxels = 1, maxVoxels = static_cast<std::int64_t>(kMaxModelVoxels);
  // The conditions run left to right, and the first IntegerIn has filled minVoxels by the time the
  // second uses it as its lower bound. This is what refuses a range whose most is below its least.
  if (const json* range = r.Get("voxelRange", false)) {
    if (!range->is_array() || range->size() != 2 ||
        !IntegerIn((*range)[0], 1, static_cast<std::int64_t>(kMaxModelVoxels), minVoxels) ||
        !IntegerIn((*range)[1], minVoxels, static_cast<std::int64_t>(kMaxModelVoxels), maxVoxels))
      e.Add("voxelRange: expected [least, most] voxels within [1, {}]", kMaxModelVoxels);
  }
  std::vector<Shape> shapes;
  const json* sj = r.Get("shapes", true);
  if (sj && (!sj->is_array() || sj->empty())) e.Add("shapes: expected a non-empty list of shapes");
  else if (sj)
    for (size_t i = 0; i < sj->size(); ++i) {
      Shape s;
      if (ReadShape((*sj)[i], fmt::format("shapes[{}]", i), health, e, s)) shapes.push_back(std::move(s));
    }
  // Nothing past this point copes with bad input: voxelSize is a divisor, and the shapes are taken
  // to be complete.
  if (e.Total() != 0) {
    e.Finish();
    return out;
  }

  // The grid: every cell whose centre lies in the union of the painting shapes.
  Box3 all{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
  for (const Shape& s : shapes)
    if (!s.subtract) all.min = Vec3::Min(all.min, s.bounds.min), all.max = Vec3::Max(all.max, s.bounds.max);
  int lo[3], hi[3];
  std::int64_t cells = 1;
  for (int a = 0; a < 3; ++a) {
    // One spare cell on either side absorbs rounding in the division. With a voxel size of 0.5, a
    // box from -1 to 1 gives cells -3 to 2, of which -2 to 1 have their centres inside.
    lo[a] = static_cast<int>(std::floor(all.min[a] / voxelSize)) - 1;
    hi[a] = static_cast<int>(std::ceil(all.max[a] / voxelSize)) + 1;
    if (a == 1) lo[a] = std::max(lo[a], 0);  // nothing below the podium's top
    if (hi[a] - lo[a] > kMaxCellsPerAxis) {
      e.Add("shapes: the model spans {} cells along {}, more than {}", hi[a] - lo[a], "xyz"[a], kMaxCellsPerAxis);
      e.Finish();
      return out;
    }
    cells *= std::max(hi[a] - lo[a], 1);
  }
  if (cells > kMaxGridCells) {
    e.Add("shapes: the model's grid has {} cells, more than {}", cells, kMaxGridCells);
    e.Finish();
    return out;
  }
  // The half-cell offset puts no centre on a coordinate plane, so cell x and cell -1 - x are exact
  // mirror images, as the mirror option needs.
  auto centre = [voxelSize](int x, int y, int z) {
    return Vec3{(static_cast<float>(x) + 0.5f) * voxelSize, (static_cast<float>(y) + 0.5f) * voxelSize,
                (static_cast<float>(z) + 0.5f) * voxelSize};
  };
  // The neighbours are put to the shape itself, not to the grid, so a wall also forms where the
  // shape ends at the podium and where other shapes touch it. In a box five cells wide, a hollow
  // of 1 drops the cells with index 1 to 3 on each axis, and a hollow of 2 drops only the middle
  // one.
  auto keptBy = [&](const Shape& s, int x, int y, int z) {
    if (!s.inside(centre(x, y, z))) return false;
    if (s.hollow == 0) return true;
    // A hollow shape keeps the cells within `hollow` cells of its surface along an axis.
    for (int k = 1; k <= s.hollow; ++k)
      if (!s.inside(centre(x + k, y, z)) || !s.inside(centre(x - k, y, z)) || !s.inside(centre(x, y + k, z)) ||
          !s.inside(centre(x, y - k, z)) || !s.inside(centre(x, y, z + k)) || !s.inside(centre(x, y, z - k)))
        return true;
    return false;
  };

  VoxelModel& m = out.model;
  for (int y = lo[1]; y < hi[1]; ++y)
    for (int z = lo[2]; z < hi[2]; ++z)
      for (int x = lo[0]; x < hi[0]; ++x) {
        bool filled = false;
        VoxelCell cell{x, y, z, 0, health};
        for (const Shape& s : shapes) {
          // A cell that a hollow shape does not keep is passed over, not emptied, so whatever an
          // earlier shape painted there stays. A subtracting hollow shape likewise carves only its
          // wall.
          if (!keptBy(s, x, y, z)) continue;
          // The last shape to keep the cell decides, so list order matters: a painting shape
          // placed after a subtracting one fills the hole again, with its own colour and health.
          filled = !s.subtract;
          if (filled) cell.colour = s.ColourAt(centre(x, y, z)), cell.health = s.health;
        }
        if (filled) m.voxels.push_back(cell);
        // Checked inside the loop so that an oversized definition stops one voxel past the limit
        // instead of filling memory first.
        if (m.voxels.size() > kMaxModelVoxels) {
          e.Add("shapes: more than {} voxels", kMaxModelVoxels);
          e.Finish();
          return out;
        }
      }

  // The rest of the model's fields are read, and the whole model checked, as a model file is.
  json file = json::object();
  file["format"] = kVoxelModelFormat;
  file["version"] = kVoxelModelVersion;
  // Fields are copied as they stand, and a missing one stays missing for the parser to judge. The
  // output, health, voxelRange and shapes fields were used above and are not passed on.
  for (const char* key : {"name", "voxelSize", "palette", "gradient", "scene", "dependencies"})
    if (def.contains(key)) file[key] = def[key];
  json runs = json::array();
  for (const VoxelCell& c : m.voxels) {
    // Six values per cell, in this order: cell (2, 0, -1) with colour 3 and health 1 becomes 2, 0,
    // -1, 1, 3, 1.
    for (int v : {c.x, c.y, c.z, 1, c.colour}) runs.push_back(v);
    runs.push_back(c.health);
  }
  file["voxels"] = std::move(runs);
  VoxelModelLoad parsed = ParseVoxelModel(file);
  for (const std::string& err : parsed.errors) e.Add("{}", err);
  if (parsed.Ok()) {
    // The parsed model replaces the raw cells, since it also carries the name, palette and other
    // fields. When parsing fails the raw cells stay in the result, so a caller must test Ok()
    // before using the model.
    m = std::move(parsed.model);
    auto n = static_cast<std::int64_t>(m.Count());
    if (n < minVoxels || n > maxVoxels)
      e.Add("voxelRange: the shapes give {} voxels, outside [{}, {}]", n, minVoxels, maxVoxels);
  }
  e.Finish();
  return out;
}

GeneratedModel GenerateModelFromText(std::string_view text) {
  // With exceptions turned off, bad text gives a discarded value instead of a throw, and so
  // becomes an ordinary error in the result.
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    GeneratedModel out;
    out.errors.push_back("not valid JSON");
    return out;
  }
  return GenerateModel(j);
}

}  // namespace game

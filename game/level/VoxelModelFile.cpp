/*
 * Reads voxel models from JSON and writes them back. Loading goes from resource name to path, to
 * text, to JSON, to VoxelModel, and every stage returns a VoxelModelLoad that carries either the
 * model or the errors. The Read helpers check shape and types and collect errors as they go;
 * CheckModel then judges ranges and cross references, and also serves ValidateVoxelModel for
 * models that did not come from a file. VoxelModelToText produces the same format, so a change to
 * the field names or the run layout has to be made on both sides.
 */
#include "game/level/VoxelModelFile.h"

#include <cmath>
#include <set>
#include <sstream>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/FileIo.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/level/JsonFields.h"
#include "game/level/VoxelGrid.h"

namespace game {

namespace {

using nlohmann::json;

using Errors = FieldErrors;
using Reader = FieldReader;

bool Finite(float v) { return std::isfinite(v); }

void ReadPalette(const json& j, VoxelModel& m, Errors& e) {
  if (!j.is_array()) return e.Add("palette: expected a list of colours, found {}", JsonTypeName(j));
  for (size_t i = 0; i < j.size(); ++i) {
    engine::Color c;
    if (ParseColourField(j[i], fmt::format("palette[{}]", i), c, e)) m.palette.push_back(c);
    else m.palette.push_back(engine::Color::White());  // keeps indices aligned for the other checks
  }
}

// Expands the flat list of runs into single voxels in two passes: the first adds up the lengths,
// the second reads the values and fills the list. A bad run in the second pass is reported and
// skipped, so one load can name several faults.
void ReadVoxels(const json& j, VoxelModel& m, Errors& e) {
  if (!j.is_array()) return e.Add("voxels: expected a list of runs [x, y, z, length, colour, health, ...], found {}",
                                  JsonTypeName(j));
  if (j.size() % 6 != 0)
    return e.Add("voxels: {} values do not form runs of six (x, y, z, length, colour, health)", j.size());
  size_t runs = j.size() / 6;
  // Sizes first, so a hostile length cannot make us allocate.
  size_t total = 0;
  for (size_t r = 0; r < runs; ++r) {
    const json& len = j[r * 6 + 3];
    std::int64_t l = 0;
    // The largest length, 2 * 4095 + 1 = 8191, is a full row of the grid from x = -4095 to 4095.
    if (!IntegerIn(len, 1, 2 * kMaxGridCoordinate + 1, l))
      return e.Add("voxels: run {}: length: {} is not an integer in [1, {}]", r, JsonBrief(len), 2 * kMaxGridCoordinate + 1);
    // Checked after each run, so the sum stops at most one row past the limit and cannot overflow.
    total += static_cast<size_t>(l);
    if (total > kMaxModelVoxels)
      return e.Add("voxels: more than {} voxels (at run {}); the model is too large", kMaxModelVoxels, r);
  }
  m.voxels.reserve(total);
  static const char* names[] = {"x", "y", "z", "length", "colour", "health"};
  for (size_t r = 0; r < runs; ++r) {
    // The elements of a JSON array lie next to each other in memory, so v[0] to v[5] are this
    // run's six values.
    const json* v = &j[r * 6];
    bool ok = true;
    std::int64_t n[5] = {0, 0, 0, 0, 0};
    // This wide range only makes the casts to int below exact and leaves room for stepping x along
    // the run. The grid and palette limits are left to CheckModel, which can name the single
    // voxel.
    for (int k = 0; k < 5; ++k)
      if (!IntegerIn(v[k], -1'000'000, 1'000'000, n[k])) {
        e.Add("voxels: run {}: {}: {} is not an integer in [-1000000, 1000000]", r, names[k], JsonBrief(v[k]));
        ok = false;
      }
    double health = 0;
    // The bound keeps the value within what a float can hold; CheckModel later narrows it to [0,
    // 1000000].
    if (!NumberIn(v[5], -1e30, 1e30, health)) {
      e.Add("voxels: run {}: health: {} is not a number", r, JsonBrief(v[5]));
      ok = false;
    }
    if (!ok) continue;
    VoxelCell c{static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]), static_cast<int>(n[4]),
                static_cast<float>(health)};
    int length = static_cast<int>(n[3]);
    // A run starting at (2, 0, 1) with length 3 becomes the cells (2, 0, 1), (3, 0, 1) and (4, 0,
    // 1). Their order here fixes the voxel indices that the dependency lists refer to.
    for (int i = 0; i < length; ++i, ++c.x) m.voxels.push_back(c);
  }
}

// Reads who rests on whom in one of two forms. Offsets are only stored, and the caller derives the
// graph from them; lists fill the graph directly and need the voxels to be read already, because
// there is one entry for each voxel.
void ReadDependencies(const json& j, VoxelModel& m, Errors& e) {
  if (!j.is_object()) return e.Add("dependencies: expected an object with \"offsets\" or \"lists\"");
  Reader r(j, "dependencies", e);
  r.RejectUnknown({"offsets", "lists"});
  const json* offsets = r.Get("offsets", false);
  const json* lists = r.Get("lists", false);
  // The two null tests are equal when both forms are given and also when neither is, so one
  // comparison covers both mistakes.
  if ((offsets != nullptr) == (lists != nullptr))
    return e.Add("dependencies: give exactly one of \"offsets\" and \"lists\"");
  if (offsets) {
    if (!offsets->is_array()) return e.Add("dependencies.offsets: expected a list of [dx, dy, dz]");
    if (offsets->empty()) return e.Add("dependencies.offsets: empty (no voxel would rest on any other)");
    for (size_t i = 0; i < offsets->size(); ++i) {
      const json& o = (*offsets)[i];
      bool ok = o.is_array() && o.size() == 3;
      std::int64_t d[3] = {0, 0, 0};
      // The range of 8 matches the margin CellIndex::Find allows beyond the grid, so a lookup from
      // an edge cell is still answered by the map. A wider range here would need a wider margin
      // there.
      for (size_t k = 0; ok && k < 3; ++k) ok = IntegerIn(o[k], -8, 8, d[k]);
      if (!ok) {
        e.Add("dependencies.offsets[{}]: expected three integers in [-8, 8], found {}", i, JsonBrief(o));
        continue;
      }
      m.dependencyOffsets.push_back({static_cast<int>(d[0]), static_cast<int>(d[1]), static_cast<int>(d[2])});
    }
    return;
  }
  if (!lists->is_array()) return e.Add("dependencies.lists: expected a list of counts and voxel indices");
  DependencyGraph& g = m.dependencies;
  // The values are a count followed by that many indices, voxel after voxel. For two voxels, 1, 1,
  // 0 means that voxel 1 rests on voxel 0 and nothing rests on voxel 1, which gives first = 0, 1,
  // 1.
  g.first.assign(1, 0);
  size_t pos = 0;
  const size_t n = m.voxels.size();
  for (size_t v = 0; v < n; ++v) {
    if (pos >= lists->size())
      return e.Add("dependencies.lists: ends after {} of {} voxels", v, n);
    const json& count = (*lists)[pos++];
    std::int64_t c = 0;
    if (!IntegerIn(count, 0, 1'000'000, c))
      return e.Add("dependencies.lists: voxel {}: expected a count, found {}", v, JsonBrief(count));
    // Reported without stopping: the indices are still consumed, so the next count is read from
    // the right place.
    if (c > kMaxFanOut)
      e.Add("dependencies.lists: voxel {}: fan-out {} is over {}", v, c, kMaxFanOut);
    // Ensures that the loop below cannot run past the end of the list. After a wrong count the
    // positions of all later entries are unknown, so reading stops.
    if (static_cast<size_t>(c) > lists->size() - pos)
      return e.Add("dependencies.lists: voxel {}: {} indices announced, {} values left", v, c, lists->size() - pos);
    for (std::int64_t k = 0; k < c; ++k) {
      const json& d = (*lists)[pos++];
      std::int64_t index = 0;
      if (!IntegerIn(d, 0, static_cast<std::int64_t>(n) - 1, index)) {
        e.Add("dependencies.lists: voxel {}: index {} is outside the model's {} voxels", v, JsonBrief(d), n);
        continue;
      }
      g.dependents.push_back(static_cast<std::uint32_t>(index));
    }
    g.first.push_back(static_cast<std::uint32_t>(g.dependents.size()));
  }
  if (pos != lists->size())
    e.Add("dependencies.lists: {} values left over after the last voxel", lists->size() - pos);
}

// Writes into a struct that already holds the default settings. Only shape and types are looked at
// here; the allowed ranges are in CheckModel.
void ReadScene(const json& j, VoxelModelScene& s, Errors& e) {
  if (!j.is_object()) return e.Add("scene: expected an object");
  Reader r(j, "scene", e);
  r.RejectUnknown({"percentToWin", "impulse", "rebound", "lifetime", "gravity", "amountVoxelsForFeedbacks",
                   "cooldownResetHit"});
  r.Number("percentToWin", s.percentToWin, false);
  r.Number("impulse", s.impulse, false);
  r.Number("rebound", s.rebound, false);
  r.Number("lifetime", s.lifetime, false);
  r.Vector("gravity", s.gravity, false);
  r.Integer("amountVoxelsForFeedbacks", s.amountVoxelsForFeedbacks, false);
  r.Number("cooldownResetHit", s.cooldownResetHit, false);
}

void ReadGradient(const json& j, VoxelGradient& g, Errors& e) {
  if (!j.is_object()) return e.Add("gradient: expected an object");
  Reader r(j, "gradient", e);
  r.RejectUnknown({"enabled", "bottomColor", "topColor", "maxHeight"});
  r.Bool("enabled", g.enabled, true);
  r.Colour("bottomColor", g.bottomColor, true);
  r.Colour("topColor", g.topColor, true);
  r.Number("maxHeight", g.maxHeight, true);
}

// Collects every fault it finds instead of stopping at the first, and changes nothing in the
// model. It returns early only where the remaining checks do not apply or could not index the
// graph.
void CheckModel(const VoxelModel& m, Errors& e) {
  if (!(m.voxelSize > 0 && m.voxelSize <= 1)) e.Add("voxelSize: {} is not in (0, 1]", m.voxelSize);
  if (m.palette.empty()) e.Add("palette: empty (at least one colour is needed)");
  if (m.palette.size() > 256) e.Add("palette: {} colours, at most 256", m.palette.size());

  const VoxelModelScene& s = m.scene;
  // The ranges are written as a negated "inside" test because NaN fails every comparison: it is
  // reported here, whereas "below or above" would let it pass.
  if (!(s.percentToWin > 0 && s.percentToWin < 1)) e.Add("scene.percentToWin: {} is not in (0, 1)", s.percentToWin);
  if (!(s.rebound >= 0 && s.rebound <= 1)) e.Add("scene.rebound: {} is not in [0, 1]", s.rebound);
  if (!(s.impulse >= 0 && s.impulse <= 1000)) e.Add("scene.impulse: {} is not in [0, 1000]", s.impulse);
  if (!(s.lifetime > 0 && s.lifetime <= 60)) e.Add("scene.lifetime: {} is not in (0, 60]", s.lifetime);
  if (!(s.cooldownResetHit > 0 && s.cooldownResetHit <= 10))
    e.Add("scene.cooldownResetHit: {} is not in (0, 10]", s.cooldownResetHit);
  if (s.amountVoxelsForFeedbacks < 1) e.Add("scene.amountVoxelsForFeedbacks: {} is below 1", s.amountVoxelsForFeedbacks);
  // The components are tested first, since a NaN length would not compare as greater than 1000.
  if (!Finite(s.gravity.x) || !Finite(s.gravity.y) || !Finite(s.gravity.z) || s.gravity.Length() > 1000)
    e.Add("scene.gravity: ({}, {}, {}) is not a finite vector of length at most 1000", s.gravity.x, s.gravity.y,
          s.gravity.z);
  if (!(m.gradient.maxHeight >= 0 && m.gradient.maxHeight <= 1000))
    e.Add("gradient.maxHeight: {} is not in [0, 1000]", m.gradient.maxHeight);

  const size_t n = m.voxels.size();
  if (n == 0) e.Add("voxels: empty (a model needs at least one voxel)");
  if (n > kMaxModelVoxels) e.Add("voxels: {} voxels, at most {}", n, kMaxModelVoxels);
  int lowest = n ? m.voxels[0].y : 0;
  // Keeps the first voxel index found in each cell, so the message about a duplicate can name both
  // voxels.
  std::unordered_map<std::uint64_t, size_t> seen;
  seen.reserve(n * 2);
  bool coordinatesOk = true;
  for (size_t i = 0; i < n; ++i) {
    const VoxelCell& c = m.voxels[i];
    if (c.colour < 0 || static_cast<size_t>(c.colour) >= m.palette.size())
      e.Add("voxels[{}].colour: index {} is outside the palette of {} colours", i, c.colour, m.palette.size());
    if (!(c.health >= 0 && c.health <= 1e6)) e.Add("voxels[{}].health: {} is not in [0, 1000000]", i, c.health);
    if (std::abs(c.x) > kMaxGridCoordinate || c.y < 0 || c.y > kMaxGridCoordinate ||
        std::abs(c.z) > kMaxGridCoordinate) {
      e.Add("voxels[{}]: cell ({}, {}, {}) is outside the grid (x and z within +-{}, y in [0, {}])", i, c.x, c.y, c.z,
            kMaxGridCoordinate, kMaxGridCoordinate);
      coordinatesOk = false;
      // A cell outside the grid must not reach CellKey, which keeps 16 bits for each axis: far
      // coordinates would wrap and look like duplicates of other cells.
      continue;
    }
    lowest = std::min(lowest, c.y);
    auto [it, fresh] = seen.emplace(CellKey(c.x, c.y, c.z), i);
    if (!fresh) e.Add("voxels[{}]: cell ({}, {}, {}) is already taken by voxel {}", i, c.x, c.y, c.z, it->second);
    if (m.voxelSize > 0) {
      // Measured to the farthest corner, not the centre. At size 0.2 the cell x = 23, z = 0
      // reaches (4.8, 0.2), about 4.804 from the axis, and is refused, while x = 22 reaches about
      // 4.604 and fits. The small tolerance absorbs float rounding.
      float r = CellFootprintRadius(c, m.voxelSize);
      if (r > kPodiumRadius + 1e-4f)
        e.Add("voxels[{}]: cell ({}, {}, {}) reaches {:.3f} from the podium's centre, beyond its radius {}", i, c.x, c.y,
              c.z, r, kPodiumRadius);
    }
  }
  // Skipped when a cell was outside the grid, because that cell was left out of the minimum and
  // the message could mislead.
  if (n && coordinatesOk && lowest != 0)
    e.Add("voxels: the lowest layer is at grid y {}; a model stands on the podium at y 0", lowest);

  if (!m.dependencyOffsets.empty()) {
    if (m.dependencyOffsets.size() > static_cast<size_t>(kMaxFanOut))
      e.Add("dependencies.offsets: {} offsets give a fan-out over {}", m.dependencyOffsets.size(), kMaxFanOut);
    std::set<std::tuple<int, int, int>> distinct;
    for (size_t i = 0; i < m.dependencyOffsets.size(); ++i) {
      const GridOffset& o = m.dependencyOffsets[i];
      if (o.x == 0 && o.y == 0 && o.z == 0) e.Add("dependencies.offsets[{}]: (0, 0, 0) would make a voxel rest on itself", i);
      if (!distinct.insert({o.x, o.y, o.z}).second) e.Add("dependencies.offsets[{}]: given twice", i);
    }
    return;  // the derived lists are sound by construction
  }
  const DependencyGraph& g = m.dependencies;
  // The loop below reads first[v + 1] for every voxel of the model, so a graph of another size has
  // to end the check here.
  if (g.VoxelCount() != n) {
    e.Add("dependencies: lists for {} voxels, the model has {}", g.VoxelCount(), n);
    return;
  }
  for (size_t v = 0; v < n; ++v) {
    if (g.FanOut(v) > static_cast<size_t>(kMaxFanOut))
      e.Add("dependencies.lists: voxel {}: fan-out {} is over {}", v, g.FanOut(v), kMaxFanOut);
    for (auto* d = g.Begin(v); d != g.End(v); ++d) {
      if (*d >= n) e.Add("dependencies.lists: voxel {}: index {} is outside the model's {} voxels", v, *d, n);
      else if (*d == v) e.Add("dependencies.lists: voxel {} rests on itself", v);
      // Compares each index with those before it in the same list, so a repeated index is reported
      // at its later position.
      for (auto* p = g.Begin(v); p != d; ++p)
        if (*p == *d) e.Add("dependencies.lists: voxel {}: index {} is given twice", v, *d);
    }
  }
}

}  // namespace

// Gives one line for a log: the source followed by "ok", or by all errors joined with semicolons.
std::string VoxelModelLoad::Message() const {
  std::string text = source.empty() ? std::string("voxel model") : source;
  if (errors.empty()) return text + ": ok";
  text += ": ";
  for (size_t i = 0; i < errors.size(); ++i) text += (i ? "; " : "") + errors[i];
  return text;
}

std::vector<std::string> ValidateVoxelModel(const VoxelModel& model) {
  std::vector<std::string> out;
  Errors e(out);
  CheckModel(model, e);
  e.Finish();
  return out;
}

// Reads the fields in an order that matters: the dependencies come after the voxels, whose count
// and indices they use, and the checks of the whole model come last. The result holds either a
// complete model or errors, not a half-read model.
VoxelModelLoad ParseVoxelModel(const nlohmann::json& j, std::string source) {
  VoxelModelLoad result;
  result.source = std::move(source);
  Errors e(result.errors);
  VoxelModel& m = result.model;
  if (!j.is_object()) {
    e.Add("expected a JSON object, found {}", JsonTypeName(j));
    return result;
  }
  Reader r(j, "", e);
  r.RejectUnknown({"format", "version", "name", "voxelSize", "palette", "gradient", "scene", "dependencies", "voxels"});
  const json* format = r.Get("format", true);
  if (format && (!format->is_string() || format->get<std::string>() != kVoxelModelFormat))
    e.Add("format: expected \"{}\", found {}", kVoxelModelFormat, JsonBrief(*format));
  // Starts at the supported version, so if no value is read the comparison below adds no second
  // error.
  int version = kVoxelModelVersion;
  r.Integer("version", version, true);
  if (version != kVoxelModelVersion)
    e.Add("version: {} is not supported (this build reads version {})", version, kVoxelModelVersion);
  r.String("name", m.name, false);
  r.Number("voxelSize", m.voxelSize, true);
  if (const json* p = r.Get("palette", true)) ReadPalette(*p, m, e);
  if (const json* g = r.Get("gradient", false)) ReadGradient(*g, m.gradient, e);
  if (const json* s = r.Get("scene", false)) ReadScene(*s, m.scene, e);
  const json* voxels = r.Get("voxels", true);
  if (voxels) ReadVoxels(*voxels, m, e);
  const json* deps = r.Get("dependencies", true);
  // Only read while there are no errors: a skipped run would shift the voxel indices and cause
  // misleading follow-up messages about the lists.
  if (deps && voxels && e.Total() == 0) ReadDependencies(*deps, m, e);
  if (e.Total() == 0) {
    // Derived before the check, so cells outside the grid may produce meaningless links at this
    // point; CheckModel then reports those cells and the model is dropped.
    if (!m.dependencyOffsets.empty()) m.dependencies = DeriveDependencies(m.voxels, m.dependencyOffsets);
    CheckModel(m, e);
  }
  e.Finish();
  // Replaces whatever was read by an empty model, so a caller that overlooks the errors does not
  // get a partial one.
  if (!result.Ok()) result.model = VoxelModel{};
  return result;
}

VoxelModelLoad ParseVoxelModelText(std::string_view text, std::string source) {
  json j;
  // The order of the handlers matters: parse_error derives from json::exception, so it has to be
  // caught first to keep its byte position.
  try {
    j = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& err) {
    VoxelModelLoad result;
    result.source = std::move(source);
    result.errors.push_back(fmt::format("not valid JSON (at byte {})", err.byte));
    return result;
  } catch (const json::exception&) {
    // The parser reports a number too large for a double ("2e665") as out of range, not as a
    // parse error.
    VoxelModelLoad result;
    result.source = std::move(source);
    result.errors.push_back("not valid JSON (a number out of range)");
    return result;
  }
  return ParseVoxelModel(j, std::move(source));
}

// Refuses an oversized file before any of it is read into memory.
VoxelModelLoad ReadVoxelModelFile(const std::filesystem::path& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  // A failed size query is not reported here; the read below meets the same path and supplies the
  // error text.
  if (!ec && size > kMaxModelFileBytes) {
    VoxelModelLoad result;
    result.source = path.string();
    result.errors.push_back(fmt::format("{} bytes, larger than the {} a model file may have", size, kMaxModelFileBytes));
    return result;
  }
  engine::FileReadResult read = engine::ReadWholeFile(path);
  if (!read.Ok()) {
    VoxelModelLoad result;
    result.source = path.string();
    result.errors.push_back(read.status == engine::FileReadResult::Status::NotFound ? "no such file" : read.error);
    return result;
  }
  return ParseVoxelModelText(read.data, path.string());
}

VoxelModelLoad LoadVoxelModel(std::string_view resourceName) {
  auto where = engine::Resources::Resolve(resourceName, ".json");
  if (!where.Ok()) {
    VoxelModelLoad result;
    result.source = std::string(resourceName);
    result.errors.push_back(where.error.empty() ? "no such model" : where.error);
    return result;
  }
  VoxelModelLoad result = ReadVoxelModelFile(where.value);
  // Replaces the path set by the file reader, so messages name the resource the caller asked for.
  result.source = std::string(resourceName);
  return result;
}

// Builds the text by hand instead of dumping one JSON object, which keeps a fixed field order and
// puts each run on its own line.
std::string VoxelModelToText(const VoxelModel& m) {
  std::ostringstream out;
  out << "{\n";
  out << " \"format\": \"" << kVoxelModelFormat << "\",\n";
  out << " \"version\": " << kVoxelModelVersion << ",\n";
  // The replace handler substitutes invalid UTF-8 in the name; the default handler would throw.
  out << " \"name\": " << json(m.name).dump(-1, ' ', false, json::error_handler_t::replace) << ",\n";
  out << " \"voxelSize\": " << FloatText(m.voxelSize) << ",\n";
  json palette = json::array();
  for (const auto& c : m.palette) palette.push_back(ColourText(c));
  out << " \"palette\": " << palette.dump() << ",\n";
  // A gradient equal to the default is left out, which the parser accepts because that field is
  // optional.
  if (m.gradient != VoxelGradient{}) {
    out << fmt::format(" \"gradient\": {{\"enabled\": {}, \"bottomColor\": \"{}\", \"topColor\": \"{}\", \"maxHeight\": {}}},\n",
                       m.gradient.enabled, ColourText(m.gradient.bottomColor), ColourText(m.gradient.topColor),
                       FloatText(m.gradient.maxHeight));
  }
  const VoxelModelScene& s = m.scene;
  out << fmt::format(
      " \"scene\": {{\"percentToWin\": {}, \"impulse\": {}, \"rebound\": {}, \"lifetime\": {}, \"gravity\": [{}, {}, {}], "
      "\"amountVoxelsForFeedbacks\": {}, \"cooldownResetHit\": {}}},\n",
      FloatText(s.percentToWin), FloatText(s.impulse), FloatText(s.rebound), FloatText(s.lifetime), FloatText(s.gravity.x), FloatText(s.gravity.y),
      FloatText(s.gravity.z), s.amountVoxelsForFeedbacks, FloatText(s.cooldownResetHit));
  // When offsets exist only they are written, since the parser derives the graph from them again;
  // the lists are written for models authored that way.
  if (!m.dependencyOffsets.empty()) {
    json offsets = json::array();
    for (const auto& o : m.dependencyOffsets) offsets.push_back({o.x, o.y, o.z});
    out << " \"dependencies\": {\"offsets\": " << offsets.dump() << "},\n";
  } else {
    out << " \"dependencies\": {\"lists\": [";
    const DependencyGraph& g = m.dependencies;
    for (size_t v = 0; v < g.VoxelCount(); ++v) {
      // Each voxel gives its count and then its indices, with a line break before every sixteenth
      // voxel. The breaks are only for reading and carry no meaning.
      out << (v ? (v % 16 == 0 ? ",\n  " : ",") : "\n  ") << g.FanOut(v);
      for (auto* d = g.Begin(v); d != g.End(v); ++d) out << ',' << *d;
    }
    out << "\n ]},\n";
  }
  // Runs of equal colour and health along +x, one per line.
  out << " \"voxels\": [";
  bool firstRun = true;
  // Merges only voxels that are neighbours in the array as well as in x. Voxels are never
  // reordered, so the indices in the dependency lists still point to the same voxels after reading
  // the text back. Three equal cells at x = 2, 3, 4 become one run with x = 2 and length 3.
  for (size_t i = 0; i < m.voxels.size();) {
    const VoxelCell& a = m.voxels[i];
    size_t len = 1;
    while (i + len < m.voxels.size()) {
      const VoxelCell& b = m.voxels[i + len];
      if (b.y != a.y || b.z != a.z || b.x != a.x + static_cast<int>(len) || b.colour != a.colour || b.health != a.health)
        break;
      ++len;
    }
    out << (firstRun ? "\n  " : ",\n  ") << a.x << ',' << a.y << ',' << a.z << ',' << len << ',' << a.colour << ','
        << FloatText(a.health);
    firstRun = false;
    i += len;
  }
  out << "\n ]\n}\n";
  return out.str();
}

bool WriteVoxelModelFile(const std::filesystem::path& path, const VoxelModel& model) {
  return engine::WriteFileAtomic(path, VoxelModelToText(model), 0644);
}

}  // namespace game

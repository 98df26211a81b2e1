/*
 * Reads typed values out of JSON and describes each problem in an error list instead of throwing,
 * so one pass can report several. The FieldReader methods fetch the value through Get, check its
 * type and then its range, and return true only when a value was read. An absent optional field
 * gives false without an error, which leaves the caller's default in place. The free functions
 * supply the range checks and the wording.
 */
#include "game/level/JsonFields.h"

#include <cmath>

namespace game {

using nlohmann::json;

std::string JsonTypeName(const json& j) {
  // Integers also count as numbers, so they have to be tested first.
  if (j.is_number_integer()) return "an integer";
  if (j.is_number()) return "a number";
  if (j.is_array()) return "a list";
  return std::string("a ") + j.type_name();
}

std::string JsonBrief(const json& j) {
  if (j.is_array() || j.is_object() || j.is_binary()) return JsonTypeName(j);
  // The cut is made at 40 bytes and can split a multi-byte character; the replace handler then
  // writes a substitute where dump would otherwise throw.
  if (j.is_string() && j.get_ref<const std::string&>().size() > 40)
    return json(j.get_ref<const std::string&>().substr(0, 40)).dump(-1, ' ', false, json::error_handler_t::replace) +
           "...";
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool IntegerIn(const json& j, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  if (!j.is_number_integer()) return false;
  // Unsigned values are compared before conversion: 9223372036854775808 does not fit a signed
  // 64-bit integer. A negative hi is refused first, as its cast would become a huge limit.
  if (j.is_number_unsigned()) {
    auto u = j.get<std::uint64_t>();
    if (hi < 0 || u > static_cast<std::uint64_t>(hi)) return false;
    out = static_cast<std::int64_t>(u);
    return out >= lo;
  }
  out = j.get<std::int64_t>();
  return out >= lo && out <= hi;
}

bool NumberIn(const json& j, double lo, double hi, double& out) {
  if (!j.is_number()) return false;
  out = j.get<double>();
  // The value is stored before this check, so out has meaning only when the result is true.
  return std::isfinite(out) && out >= lo && out <= hi;
}

bool ParseColourField(const json& j, const std::string& field, engine::Color& out, FieldErrors& e) {
  const std::string* text = j.is_string() ? &j.get_ref<const std::string&>() : nullptr;
  // The empty test guards the look at the first character, and the '#' is demanded here whatever
  // else Parse may accept.
  if (!text || text->empty() || (*text)[0] != '#' || !engine::Color::Parse(text->c_str(), out)) {
    e.Add("{}: expected a colour \"#rrggbb\" or \"#rrggbbaa\", found {}", field, JsonBrief(j));
    return false;
  }
  return true;
}

std::string ColourText(const engine::Color& c) {
  // Rounds to the nearest step: 0.5 becomes 127.5, then 128, written as 80.
  auto byte = [](float v) { return static_cast<unsigned>(std::lround(engine::math::Clamp01(v) * 255.0f)); };
  // Alpha is compared after rounding, so 0.999 counts as opaque and gets the short form.
  if (byte(c.a) == 255) return fmt::format("#{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b));
  return fmt::format("#{:02x}{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// The default format is the shortest text that reads back as the same float, so 0.1f gives 0.1.
std::string FloatText(float v) { return fmt::format("{}", v); }

void FieldReader::RejectUnknown(std::initializer_list<const char*> known) const {
  // Only object iterators have keys; calling key() on others throws.
  if (!o_.is_object()) return;
  for (auto it = o_.begin(); it != o_.end(); ++it) {
    bool ok = false;
    for (const char* k : known) ok = ok || it.key() == k;
    if (!ok) e_.Add("{}: unknown field", Field(it.key()));
  }
}

const json* FieldReader::Get(const char* key, bool required) const {
  // Anything but an object is treated as having no fields. The pointer returned leads into the
  // JSON value itself and lasts only as long as that does.
  auto it = o_.is_object() ? o_.find(key) : o_.end();
  if (it == o_.end()) {
    if (required) e_.Add("{}: missing", Field(key));
    return nullptr;
  }
  return &*it;
}

bool FieldReader::Number(const char* key, float& out, bool required) const {
  const json* j = Get(key, required);
  if (!j) return false;
  if (!j->is_number()) {
    e_.Add("{}: expected a number, found {}", Field(key), JsonTypeName(*j));
    return false;
  }
  double v = j->get<double>();
  // The limit lies just under the largest float, so the cast below stays in range; 1e39 is a
  // finite double but is refused.
  if (!std::isfinite(v) || std::fabs(v) > 3.0e38) {
    e_.Add("{}: {} is out of range", Field(key), v);
    return false;
  }
  out = static_cast<float>(v);
  return true;
}

bool FieldReader::Integer(const char* key, int& out, bool required) const {
  const json* j = Get(key, required);
  if (!j) return false;
  // A number written as 5.0 is parsed as floating point and refused here.
  if (!j->is_number_integer()) {
    e_.Add("{}: expected an integer, found {}", Field(key), JsonTypeName(*j));
    return false;
  }
  std::int64_t v = 0;
  // The limits fit a 32-bit int, so the cast below loses nothing; 2500000000 is reported as out of
  // range.
  if (!IntegerIn(*j, -1'000'000'000, 1'000'000'000, v)) {
    e_.Add("{}: {} is out of range", Field(key), JsonBrief(*j));
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

bool FieldReader::Bool(const char* key, bool& out, bool required) const {
  const json* j = Get(key, required);
  if (!j) return false;
  if (!j->is_boolean()) {
    e_.Add("{}: expected true or false, found {}", Field(key), JsonTypeName(*j));
    return false;
  }
  out = j->get<bool>();
  return true;
}

bool FieldReader::String(const char* key, std::string& out, bool required) const {
  const json* j = Get(key, required);
  if (!j) return false;
  if (!j->is_string()) {
    e_.Add("{}: expected a string, found {}", Field(key), JsonTypeName(*j));
    return false;
  }
  out = j->get<std::string>();
  return true;
}

bool FieldReader::Colour(const char* key, engine::Color& out, bool required) const {
  const json* j = Get(key, required);
  return j && ParseColourField(*j, Field(key), out, e_);
}

bool FieldReader::Vector(const char* key, engine::Vec3& out, bool required) const {
  const json* j = Get(key, required);
  if (!j) return false;
  bool ok = j->is_array() && j->size() == 3;
  double v[3] = {0, 0, 0};
  // Stops at the first bad element, and never indexes a value that is not a list of three. The
  // numbers gather in v, so out changes only when all three are good.
  for (size_t i = 0; ok && i < 3; ++i) ok = NumberIn((*j)[i], -3.0e38, 3.0e38, v[i]);
  if (!ok) {
    e_.Add("{}: expected three numbers [x, y, z], found {}", Field(key), JsonBrief(*j));
    return false;
  }
  out = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  return true;
}

}  // namespace game

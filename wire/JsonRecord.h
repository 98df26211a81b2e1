// JSON mapping of the network's records. A record lists its members once, in declared order:
//
//   template <typename Self, typename Visit> static void VisitMembers(Self& self, Visit&& visit) {
//     visit("GameId", self.GameId);
//     ...
//   }
//
// Writing puts out every member in that order, nulls included, with no spaces; decimals are
// exact (a whole value with ".0") and times are ISO 8601 UTC with seven fraction digits.
// Reading matches names regardless of case (an exact spelling wins), leaves missing members at
// their defaults and ignores extra ones. Since records are written with every member, nulls
// included, a null in a member of value type (a number, a time, a flag) reads like a missing
// member. Reading is otherwise strict about values: a number out of the member's range, a
// fraction in an integer, a null where a text, list or record member cannot hold one, or a
// value of the wrong kind makes the whole record unreadable rather than half-read.
#pragma once
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "wire/Decimal.h"
#include "wire/JsonValue.h"
#include "wire/UtcDateTime.h"

namespace wire {

// A text member: null and empty are different values.
using Text = std::optional<std::string>;

namespace json_detail {

struct AnyMemberVisitor {
  template <typename M>
  void operator()(const char*, M&) const {}
};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};
template <typename T>
struct IsStringMap : std::false_type {};
template <typename T>
struct IsStringMap<std::map<std::string, T>> : std::true_type {};

// Members whose null reads as their default.
template <typename T>
inline constexpr bool kNullReadsAsDefault =
    std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t> ||
    std::is_same_v<T, double> || std::is_same_v<T, Decimal> || std::is_same_v<T, UtcDateTime>;

}  // namespace json_detail

template <typename T>
concept JsonRecord = requires(T& t) { T::VisitMembers(t, json_detail::AnyMemberVisitor{}); };

namespace json_detail {

void WriteString(std::string& out, std::string_view text);
void WriteDouble(std::string& out, double value);
void WriteBytes(std::string& out, const std::vector<std::uint8_t>& bytes);
bool ReadInteger(const JsonValue& v, std::int64_t min, std::int64_t max, std::int64_t& out);
bool ReadDouble(const JsonValue& v, double& out);
bool ReadBytes(const JsonValue& v, std::vector<std::uint8_t>& out);

template <typename T>
void Write(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
    out += std::to_string(value);
  } else if constexpr (std::is_same_v<T, double>) {
    WriteDouble(out, value);
  } else if constexpr (std::is_same_v<T, Decimal>) {
    out += value.ToJson();
  } else if constexpr (std::is_same_v<T, UtcDateTime>) {
    out += '"';
    out += value.ToIso8601();
    out += '"';
  } else if constexpr (std::is_same_v<T, std::string>) {
    WriteString(out, value);
  } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
    WriteBytes(out, value);
  } else if constexpr (IsOptional<T>::value) {
    if (value)
      Write(out, *value);
    else
      out += "null";
  } else if constexpr (IsVector<T>::value) {
    out += '[';
    for (size_t i = 0; i < value.size(); ++i) {
      if (i) out += ',';
      Write(out, value[i]);
    }
    out += ']';
  } else if constexpr (IsStringMap<T>::value) {
    out += '{';
    bool first = true;
    for (const auto& [key, item] : value) {
      if (!first) out += ',';
      first = false;
      WriteString(out, key);
      out += ':';
      Write(out, item);
    }
    out += '}';
  } else if constexpr (JsonRecord<T>) {
    out += '{';
    bool first = true;
    T::VisitMembers(value, [&](const char* name, const auto& member) {
      if (!first) out += ',';
      first = false;
      WriteString(out, name);
      out += ':';
      Write(out, member);
    });
    out += '}';
  } else {
    static_assert(sizeof(T) == 0, "no JSON mapping for this type");
  }
}

template <typename T>
bool Read(const JsonValue& v, T& out, std::string& path) {
  using Kind = JsonValue::Kind;
  if constexpr (IsOptional<T>::value) {
    if (v.IsNull()) {
      out.reset();
      return true;
    }
    typename T::value_type inner{};
    if (!Read(v, inner, path)) return false;
    out = std::move(inner);
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (v.kind() != Kind::Bool) return false;
    out = v.boolean();
    return true;
  } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
    std::int64_t n = 0;
    if (!ReadInteger(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), n)) return false;
    out = static_cast<T>(n);
    return true;
  } else if constexpr (std::is_same_v<T, double>) {
    return ReadDouble(v, out);
  } else if constexpr (std::is_same_v<T, Decimal>) {
    if (v.kind() != Kind::Number) return false;
    auto d = Decimal::Parse(v.text());
    if (!d) return false;
    out = *d;
    return true;
  } else if constexpr (std::is_same_v<T, UtcDateTime>) {
    if (v.kind() != Kind::String) return false;
    auto t = UtcDateTime::Parse(v.text());
    if (!t) return false;
    out = *t;
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (v.kind() != Kind::String) return false;
    out = v.text();
    return true;
  } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
    return ReadBytes(v, out);
  } else if constexpr (IsVector<T>::value) {
    if (v.kind() != Kind::Array) return false;
    T items;
    items.reserve(v.items().size());
    for (size_t i = 0; i < v.items().size(); ++i) {
      typename T::value_type item{};
      if (!Read(v.items()[i], item, path)) {
        path = "[" + std::to_string(i) + "]" + path;
        return false;
      }
      items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
  } else if constexpr (IsStringMap<T>::value) {
    if (v.kind() != Kind::Object) return false;
    T map;
    for (const auto& [key, item] : v.members()) {
      typename T::mapped_type value{};
      if (!Read(item, value, path)) {
        path = "." + key + path;
        return false;
      }
      map[key] = std::move(value);
    }
    out = std::move(map);
    return true;
  } else if constexpr (JsonRecord<T>) {
    if (v.kind() != Kind::Object) return false;
    T record = out;  // members that are missing keep their defaults
    bool ok = true;
    T::VisitMembers(record, [&](const char* name, auto& member) {
      if (!ok) return;
      const JsonValue* found = v.Find(name);
      if constexpr (kNullReadsAsDefault<std::remove_cvref_t<decltype(member)>>) {
        if (found && found->IsNull()) return;
      }
      if (found && !Read(*found, member, path)) {
        path = std::string(".") + name + path;
        ok = false;
      }
    });
    if (ok) out = std::move(record);
    return ok;
  } else {
    static_assert(sizeof(T) == 0, "no JSON mapping for this type");
  }
}

}  // namespace json_detail

template <typename T>
std::string ToJson(const T& value) {
  std::string out;
  json_detail::Write(out, value);
  return out;
}

// Nothing when the text is not JSON or does not read as T; error (when given) then names
// the member that failed, never its value.
template <typename T>
std::optional<T> FromJson(std::string_view text, std::string* error = nullptr) {
  auto doc = JsonValue::Parse(text);
  if (!doc) {
    if (error) *error = "not JSON";
    return std::nullopt;
  }
  T value{};
  std::string path;
  if (!json_detail::Read(*doc, value, path)) {
    if (error) *error = path.empty() ? "wrong kind of value" : "unreadable member " + path.substr(1);
    return std::nullopt;
  }
  return value;
}

}  // namespace wire

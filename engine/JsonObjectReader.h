// Reads the members of one JSON object into typed fields, for settings assets and the like: a
// missing member leaves its field alone, and the first member of the wrong kind is kept as the
// error, named either as "\"key\"" or by its full path ("a.b[2].key").
#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace engine {

class JsonObjectReader {
 public:
  enum class Naming { Quoted, Path };

  JsonObjectReader(const nlohmann::json& source, std::string& error, std::string path = {},
                   Naming naming = Naming::Path)
      : source_(source), path_(std::move(path)), error_(error), naming_(naming) {}

  bool ok() const { return error_.empty(); }
  const std::string& path() const { return path_; }
  bool Has(const char* key) const { return Find(key) != nullptr; }

  void Bool(const char* key, bool& out) {
    if (const nlohmann::json* v = Find(key)) {
      if (v->is_boolean()) out = v->get<bool>();
      else Fail(key, "a boolean");
    }
  }
  // A null leaves the field alone.
  void String(const char* key, std::string& out) {
    if (const nlohmann::json* v = Find(key)) {
      if (v->is_string()) out = v->get<std::string>();
      else if (!v->is_null()) Fail(key, "a string");
    }
  }
  // A 32-bit integer; true when the member was there and read.
  bool Int(const char* key, int& out) {
    const nlohmann::json* v = Find(key);
    if (!v) return false;
    if (v->is_number_integer()) {
      const std::int64_t n = v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX)
                                 ? INT64_MAX
                                 : v->get<std::int64_t>();
      if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
        out = static_cast<int>(n);
        return true;
      }
    }
    Fail(key, "a 32-bit integer");
    return false;
  }

 protected:
  std::string Path(const char* key) const { return path_.empty() ? key : path_ + "." + key; }
  const nlohmann::json* Find(const char* key) const {
    if (!source_.is_object()) return nullptr;
    auto it = source_.find(key);
    return it == source_.end() ? nullptr : &*it;
  }
  void Fail(const char* key, const char* expected) {
    if (!error_.empty()) return;
    error_ = (naming_ == Naming::Quoted ? "\"" + Path(key) + "\"" : Path(key)) + " must be " + expected;
  }
  // For a reader that fails on its own terms (an element that is not an object).
  void FailAt(std::string text) {
    if (error_.empty()) error_ = std::move(text);
  }

  const nlohmann::json& source_;
  std::string path_;
  std::string& error_;
  Naming naming_;
};

}  // namespace engine

// Checked reads of JSON members for data files: every problem becomes an error line that
// names the field ("scene.percentToWin: expected a number, found a string"), so a bad file
// is reported whole instead of failing at its first oddity.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/Math.h"

namespace game {

class FieldErrors {
 public:
  // Long lists of errors help nobody; the first ones say what is wrong.
  static constexpr size_t kMaxErrors = 20;

  explicit FieldErrors(std::vector<std::string>& out) : out_(out) {}
  template <typename... Args>
  void Add(fmt::format_string<Args...> f, Args&&... args) {
    ++total_;
    if (out_.size() < kMaxErrors) out_.push_back(fmt::format(f, std::forward<Args>(args)...));
  }
  // Adds the count of errors that were not kept.
  void Finish() {
    if (total_ > out_.size()) out_.push_back(fmt::format("... and {} more errors", total_ - out_.size()));
  }
  size_t Total() const { return total_; }

 private:
  std::vector<std::string>& out_;
  size_t total_ = 0;
};

std::string JsonTypeName(const nlohmann::json& j);
// A short, bounded description of a value for messages: scalars as written (long strings cut),
// lists and objects by their kind, so no message dumps a huge or deeply nested value.
std::string JsonBrief(const nlohmann::json& j);
// True when j is an integer within [lo, hi]; out gets it.
bool IntegerIn(const nlohmann::json& j, std::int64_t lo, std::int64_t hi, std::int64_t& out);
// True when j is a finite number within [lo, hi]; out gets it.
bool NumberIn(const nlohmann::json& j, double lo, double hi, double& out);
// "#rrggbb" or "#rrggbbaa"; an error naming field otherwise.
bool ParseColourField(const nlohmann::json& j, const std::string& field, engine::Color& out, FieldErrors& e);
std::string ColourText(const engine::Color& c);
// Shortest text that reads back as the same float.
std::string FloatText(float v);

class FieldReader {
 public:
  FieldReader(const nlohmann::json& object, std::string path, FieldErrors& errors)
      : o_(object), path_(std::move(path)), e_(errors) {}
  FieldReader(const nlohmann::json&&, std::string, FieldErrors&) = delete;  // would dangle

  std::string Field(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
  void RejectUnknown(std::initializer_list<const char*> known) const;
  const nlohmann::json* Get(const char* key, bool required) const;

  // Each leaves out untouched when the member is absent (and reports it when required).
  bool Number(const char* key, float& out, bool required) const;
  bool Integer(const char* key, int& out, bool required) const;
  bool Bool(const char* key, bool& out, bool required) const;
  bool String(const char* key, std::string& out, bool required) const;
  bool Colour(const char* key, engine::Color& out, bool required) const;
  bool Vector(const char* key, engine::Vec3& out, bool required) const;

  FieldErrors& Errors() const { return e_; }

 private:
  const nlohmann::json& o_;
  std::string path_;
  FieldErrors& e_;
};

}  // namespace game

// A read-only JSON document that keeps each number's own text, so decimals read exactly,
// and keeps an object's members in order with their names as written.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wire {

class JsonValue {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  // Nothing when the text is not one well-formed JSON value (UTF-8, no comments, nothing
  // after it) or nests deeper than maxDepth.
  static std::optional<JsonValue> Parse(std::string_view text, int maxDepth = 128);

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool boolean() const { return boolean_; }
  // A number's text as written (integers as their decimal digits), or a string's value.
  const std::string& text() const { return text_; }
  const std::vector<JsonValue>& items() const { return items_; }
  const std::vector<std::pair<std::string, JsonValue>>& members() const { return members_; }

  // The member of that name regardless of letter case. A member spelt exactly so wins over
  // the others; among those that differ only in case, the last one.
  const JsonValue* Find(std::string_view name) const;

 private:
  friend class JsonDomBuilder;
  Kind kind_ = Kind::Null;
  bool boolean_ = false;
  std::string text_;
  std::vector<JsonValue> items_;
  std::vector<std::pair<std::string, JsonValue>> members_;
};

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace wire

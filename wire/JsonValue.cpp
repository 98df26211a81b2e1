/*
 * Parses JSON text into a tree of JsonValue and looks members up by name. The parser reports
 * events to JsonDomBuilder, which keeps the open containers on a stack and attaches each finished
 * value to the one on top; a value that finishes with the stack empty becomes the root. A callback
 * that returns false stops the parse, and Parse then gives nothing rather than a partial tree.
 */
#include "wire/JsonValue.h"

#include <nlohmann/json.hpp>

namespace wire {

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are folded, independent of locale; bytes of multi-byte UTF-8 characters must
    // match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Builds the document from nlohmann's SAX events, which hand over every float's own text.
class JsonDomBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit JsonDomBuilder(int maxDepth) : maxDepth_(maxDepth) {}

  bool null() override { return Add(JsonValue{}); }
  bool boolean(bool value) override {
    JsonValue v;
    v.kind_ = JsonValue::Kind::Bool;
    v.boolean_ = value;
    return Add(std::move(v));
  }
  // Integers arrive already converted, so their digits are produced again here; one too large for
  // 64 bits arrives as a float event with its original text.
  bool number_integer(number_integer_t value) override { return Number(std::to_string(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Number(std::to_string(value)); }
  bool number_float(number_float_t, const string_t& text) override { return Number(text); }
  bool string(string_t& value) override {
    JsonValue v;
    v.kind_ = JsonValue::Kind::String;
    v.text_ = std::move(value);
    return Add(std::move(v));
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return Open(JsonValue::Kind::Object); }
  bool key(string_t& name) override {
    pendingKey_ = std::move(name);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(JsonValue::Kind::Array); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  // Moves the root out, so it is to be called once, after parsing has succeeded.
  std::optional<JsonValue> Result() { return done_ ? std::optional<JsonValue>(std::move(root_)) : std::nullopt; }

 private:
  struct Frame {
    JsonValue value;
    std::string key;  // the key this container will take in its parent object
  };

  bool Number(const std::string& text) {
    JsonValue v;
    v.kind_ = JsonValue::Kind::Number;
    v.text_ = text;
    return Add(std::move(v));
  }
  bool Add(JsonValue v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      done_ = true;
      return true;
    }
    JsonValue& parent = stack_.back().value;
    // pendingKey_ has meaning only when the parent is an object; array items leave it unused.
    if (parent.kind_ == JsonValue::Kind::Object)
      parent.members_.emplace_back(std::move(pendingKey_), std::move(v));
    else
      parent.items_.push_back(std::move(v));
    return true;
  }
  bool Open(JsonValue::Kind kind) {
    // The stack size is the number of containers already open, so with a limit of 128 the 129th
    // nested one is refused.
    if (static_cast<int>(stack_.size()) >= maxDepth_) return false;
    Frame f;
    f.value.kind_ = kind;
    // The key is set aside with the container because the members inside will overwrite
    // pendingKey_.
    f.key = std::move(pendingKey_);
    stack_.push_back(std::move(f));
    return true;
  }
  bool Close() {
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    // The container's own key must be back in place before Add. In {"a":{"b":1}}, b is used up by
    // the inner member, and a is restored here to name the inner object.
    pendingKey_ = std::move(f.key);
    return Add(std::move(f.value));
  }

  int maxDepth_;
  std::vector<Frame> stack_;
  std::string pendingKey_;
  JsonValue root_;
  bool done_ = false;
};

std::optional<JsonValue> JsonValue::Parse(std::string_view text, int maxDepth) {
  JsonDomBuilder builder(maxDepth);
  bool ok = false;
  try {
    // The last two arguments demand that nothing follows the value and that comments are errors.
    ok = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true, false);
  } catch (const std::exception&) {
    ok = false;
  }
  return ok ? builder.Result() : std::nullopt;
}

// Scans all members, so a later duplicate replaces an earlier one: with ID then id, a search for
// Id gives the second. The pointer refers into this value and is good only while it lives
// unchanged.
const JsonValue* JsonValue::Find(std::string_view name) const {
  const JsonValue* folded = nullptr;
  const JsonValue* exact = nullptr;
  for (const auto& [key, value] : members_) {
    if (key == name)
      exact = &value;
    else if (EqualsIgnoreAsciiCase(key, name))
      folded = &value;
  }
  return exact ? exact : folded;
}

}  // namespace wire

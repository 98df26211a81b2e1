/*
 * Converts the values whose JSON form needs care, namely strings, doubles, byte arrays and
 * integers, for the Write and Read templates. Writers append to the caller's text, while readers
 * return false on a bad value and assign the output only on success. Numbers are read from their
 * own text, so an integer never passes through a double and loses digits.
 */
#include "wire/JsonRecord.h"

#include <nlohmann/json.hpp>

#include "engine/crypto/Base64.h"

namespace wire::json_detail {

void WriteString(std::string& out, std::string_view text) {
  // Invalid UTF-8 is replaced rather than allowed to make the whole text unwritable.
  out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void WriteDouble(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";  // JSON has no spelling for these
    return;
  }
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  out += text;
  // The shortest form of 5 is 5, which becomes 5.0 so that it still reads as a fractional number;
  // 1e+30 already shows its kind and is left alone.
  if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

void WriteBytes(std::string& out, const std::vector<std::uint8_t>& bytes) {
  out += '"';
  out += engine::Base64Encode(bytes);
  out += '"';
}

bool ReadInteger(const JsonValue& v, std::int64_t min, std::int64_t max, std::int64_t& out) {
  if (v.kind() != JsonValue::Kind::Number) return false;
  const std::string& text = v.text();
  if (text.find_first_of(".eE") == std::string::npos) {
    std::int64_t n = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || ptr != text.data() + text.size() || n < min || n > max) return false;
    out = n;
    return true;
  }
  // 5.0 or 1e3 is a whole number; 5.5 is not, nor anything past the member's range.
  auto d = Decimal::Parse(text);
  if (!d || !d->IsWhole()) return false;
  Decimal::Mantissa m = d->mantissa();
  // 5.0 has mantissa 50 and scale 1, so one division gives 5. The whole-number check above ensures
  // that only zeros are dropped, and the range is tested in 128 bits before narrowing.
  for (int s = 0; s < d->scale(); ++s) m /= 10;
  if (m < min || m > max) return false;
  out = static_cast<std::int64_t>(m);
  return true;
}

bool ReadDouble(const JsonValue& v, double& out) {
  if (v.kind() != JsonValue::Kind::Number) return false;
  const std::string& text = v.text();
  double d = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
  if (ptr != text.data() + text.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold becomes zero; too large stays unreadable.
    if (text.find("e-") == std::string::npos && text.find("E-") == std::string::npos) return false;
    // A text such as -1e-400 keeps its sign as negative zero, while 1e400 has no negative exponent
    // and was refused above.
    d = text[0] == '-' ? -0.0 : 0.0;
  } else if (ec != std::errc() || !std::isfinite(d)) {
    return false;
  }
  out = d;
  return true;
}

bool ReadBytes(const JsonValue& v, std::vector<std::uint8_t>& out) {
  if (v.kind() != JsonValue::Kind::String) return false;
  auto bytes = engine::Base64Decode(v.text());
  if (!bytes) return false;
  out = std::move(*bytes);
  return true;
}

}  // namespace wire::json_detail

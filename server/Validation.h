// Checks of what reaches the server, shared by the handlers. They follow the package's own
// validators where those exist, so the device and the server agree on what is valid.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace server {

inline constexpr size_t kMaxEmailLength = 254;
inline constexpr size_t kMaxPasswordBytes = 1024;

bool IsAcceptableEmail(std::string_view email);
// The password from its Base64 text: nothing when it is not strict Base64, empty, or longer
// than kMaxPasswordBytes.
std::optional<std::string> DecodePassword(std::string_view base64);
// A new password: at least 10 UTF-16 units, as the package asks.
bool IsAcceptableNewPassword(std::string_view password);
// A 6-digit code in any script's decimal digits, as ASCII digits; nothing when not one.
std::optional<std::string> NormaliseVerificationCode(std::string_view code);
// A GUID in its 36-character hyphenated form, in lower case; nothing when not one.
std::optional<std::string> NormaliseGuid(std::string_view guid);
// An integer query value; nothing when absent, malformed or outside int.
std::optional<int> ParseIntQuery(const std::optional<std::string>& value);

}  // namespace server

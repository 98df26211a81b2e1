// Reads the core's JSON settings assets by name from assets/settings/.
#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace core {

// False with a message naming the asset when it is missing, unreadable or not valid JSON.
bool LoadSettingsJson(std::string_view name, nlohmann::json& out, std::string& error);

}  // namespace core

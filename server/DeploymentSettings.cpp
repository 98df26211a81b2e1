/*
 * Reads a JSON settings file into DeploymentSettings and reports a failed read, parse or check as
 * an empty result with the reason.
 */
#include "server/DeploymentSettings.h"

#include "engine/FileIo.h"
#include "wire/DeploymentFile.h"

namespace server {

std::filesystem::path DeploymentSettings::DefaultFile() { return wire::DeploymentFile(); }

std::optional<DeploymentSettings> DeploymentSettings::LoadFile(const std::filesystem::path& file, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<DeploymentSettings> {
    if (error) *error = "deployment settings " + file.string() + ": " + why;
    return std::nullopt;
  };
  auto text = engine::ReadWholeFile(file);
  if (!text.Ok()) return fail("cannot be read");
  std::string why;
  auto settings = wire::FromJson<DeploymentSettings>(text.data, &why);
  if (!settings) return fail(why);
  // Of the four fields only this one is checked for being empty here; an empty signInTokenKey
  // passes.
  if (settings->passPhrase.empty()) return fail("passPhrase is empty");
  return settings;
}

}  // namespace server

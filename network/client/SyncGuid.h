// Identifiers of points batches: a random (version 4) GUID in its 36-character hyphenated
// form with lower-case hex digits, drawn from the secure random source. The game's seeded
// random is never used, so a repeated --seed cannot repeat an identifier across runs.
#pragma once
#include <optional>
#include <string>

namespace network {

// Nothing (and an error in the log) when the secure source gives no bytes.
std::optional<std::string> NewSyncGuid();

}  // namespace network

// --autoplay-account: before the bot plays, it goes through the package's account pages (sign
// up, verify with the code from the embedded server's mail, sign out, sign in again). The
// code is read through the embedded server's control API, which this option opens.
#pragma once
#include <functional>
#include <string>

#include "engine/CommandLine.h"

namespace app {

void AddAccountRoundOptions(engine::CommandLine& commandLine);
bool WantsAccountRound(const engine::CommandLine& commandLine);
// The embedded server's control API, once it is open.
void SetEmbeddedControl(int port, std::string token);
// Starts the round; then runs next with its outcome (the game's bot plays after a round that
// succeeded; a failed round ends the run).
void StartAccountRound(std::uint32_t seed, std::function<void(bool succeeded)> next);

}  // namespace app

// --autoplay-rewarded N: instead of playing levels, the bot watches N rewarded videos for
// points from the lobby, as a person pressing a "watch for points" button would: each view
// to its end, answering the package's popups (no energy, a cap, "Oops..") with OK and
// closing the web-ad panel, one line per view on standard output. Before the views it may
// sign in to an existing account through the account pages (--autoplay-sign-in EMAIL, the
// password from the environment's VORLAKIN_AUTOPLAY_PASSWORD, so that it shows in no process
// list), and after them sign out (--autoplay-sign-out); then the program quits.
#pragma once
#include "engine/CommandLine.h"

namespace app {

void AddRewardedRoundOptions(engine::CommandLine& commandLine);
bool WantsRewardedRound(const engine::CommandLine& commandLine);
// False, with the reason on standard error, when the options cannot be followed.
bool StartRewardedRound(const engine::CommandLine& commandLine);
// False when the round did not get through its sign-in or sign-out.
bool RewardedRoundSucceeded();

}  // namespace app

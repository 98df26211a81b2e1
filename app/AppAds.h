// The package's ads in the program: the result screens' rewarded-video source (the root's
// AdsController, found among the root and its children, active or not), and the SDK
// stand-ins' full-screen ads drawn as a panel with a countdown, a skip and a close.
#pragma once

namespace app {

void InstallAds();

}  // namespace app

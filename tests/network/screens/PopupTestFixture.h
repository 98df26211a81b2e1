// A headless engine with fresh stores, test network settings, recorded platform calls and the
// package's popup built under a canvas.
#pragma once
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/Stores.h"
#include "tests/support/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "tests/support/TestNetworkSettings.h"
#include "network/screens/PopupManager.h"
#include "network/screens/PopupView.h"
#include "network/screens/RatingPopupTimer.h"

namespace testsupport {

class PopupTest : public ::testing::Test {
 protected:
  // Lets the show or hide animation end.
  void Settle() { engine.StepFrames(30); }
  bool Active(const engine::Ref<engine::GameObject>& go) const { return go.Get() && go->activeSelf(); }

  ScopedNetworkSettings settings_{TestNetworkConfig()};
  engine::PlatformRecorder platform;
  engine::TestEngine engine;
  engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas", 10);
  network::PopupView view = network::BuildPopupView(canvas->transform());
  network::PopupManager& popup = *view.manager;
  network::RatingPopupTimer& timer = *view.timer;
};

}  // namespace testsupport

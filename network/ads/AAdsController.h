// The double-points panel: the ad page's band framed by a header above and a footer below,
// the guest's or the signed-in user's variant. The footer (with the close control) appears two
// seconds of real time after the panel opens, so a paused game does not hold it back. A saved
// account whose sign-in has not completed in this run sees no panel. The ads controller opens
// it after a rewarded view through ShowPanel or Show. Main thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/Component.h"
#include "engine/WaitScheduler.h"
#include "network/ads/IWebAdPanel.h"
#include "network/ads/SampleWebView.h"

namespace engine {
class GameObject;
}

namespace network {

class AAdsController : public SampleWebView, public IWebAdPanel {
 public:
  static constexpr float kFooterDelaySeconds = 2.0f;

  // Scene data.
  engine::Ref<engine::GameObject> aadsDoublePointsPanel;
  engine::Ref<engine::GameObject> guestHeader;
  engine::Ref<engine::GameObject> header;
  engine::Ref<engine::GameObject> guestFooter;
  engine::Ref<engine::GameObject> footer;
  engine::Ref<engine::GameObject> backupImage;

  // The one on the registered package root, active or not; null without a root.
  static AAdsController* Find();

  // Opens the panel over a fresh view of the page; false (and nothing shown, no view made)
  // when a scene part or the page's address is missing or a saved account has not signed in
  // in this run.
  bool ShowPanel() override;
  // ShowPanel, and onClosed runs once when this opening is closed; false (onClosed never
  // runs) when it did not open.
  bool Show(std::function<void()> onClosed);
  void ClosePanel();
  bool IsOpen() const;
  void ShowPanelTesting();
  void StartWebViewMinimized();
  void DestroyWebViewObject() { DestroyWebView(); }
  // The ads controller's side: the view is destroyed before every ad and started with the ads.
  void DestroyWebView() override { SampleWebView::DestroyWebView(); }
  void StartWebView() override { SampleWebView::StartWebView(); }

 private:
  bool CanOpen() const;
  void ShowFooter();

  engine::InvokeHandle footerDelay_;
  std::function<void()> onClosed_;
};

}  // namespace network

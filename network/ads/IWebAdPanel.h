// The web-ad panel as the ads controller uses it: shown after a registered reward, its web view
// destroyed before every ad, its web view started once the ads start. The panel's component
// implements it; the controller finds it on its own object when none was set.
#pragma once

namespace network {

class IWebAdPanel {
 public:
  virtual ~IWebAdPanel() = default;
  // Whether the panel was shown.
  virtual bool ShowPanel() = 0;
  virtual void DestroyWebView() = 0;
  virtual void StartWebView() = 0;
};

}  // namespace network

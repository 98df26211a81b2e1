#include "core/QelvAnalyticsBridge.h"

#include "core/QelvProcessState.h"

namespace core {

namespace {
// Installed by main()'s registrations, so a fresh launch in the same process installs it again.
QelvAnalyticsBridge& Slot() {
  static QelvAnalyticsBridge bridge;
  static const bool registered = [] {
    QelvProcessState::RegisterReset([] { bridge = {}; });
    return true;
  }();
  (void)registered;
  return bridge;
}
}  // namespace

void QelvAnalyticsBridge::Install(QelvAnalyticsBridge bridge) { Slot() = std::move(bridge); }

const QelvAnalyticsBridge& QelvAnalyticsBridge::Current() { return Slot(); }

}  // namespace core

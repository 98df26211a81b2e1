#include "core/QelvAnalyticsBridge.h"

namespace core {

namespace {
QelvAnalyticsBridge& Slot() {
  static QelvAnalyticsBridge bridge;
  return bridge;
}
}  // namespace

void QelvAnalyticsBridge::Install(QelvAnalyticsBridge bridge) { Slot() = std::move(bridge); }

const QelvAnalyticsBridge& QelvAnalyticsBridge::Current() { return Slot(); }

}  // namespace core

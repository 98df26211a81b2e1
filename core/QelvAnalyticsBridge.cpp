#include "core/QelvAnalyticsBridge.h"

#include "engine/RunState.h"

namespace core {

namespace {
// Installed by main()'s registrations for the run, so a fresh run installs it again.
QelvAnalyticsBridge& Slot() { return engine::RunState<QelvAnalyticsBridge>(); }
}  // namespace

void QelvAnalyticsBridge::Install(QelvAnalyticsBridge bridge) { Slot() = std::move(bridge); }

const QelvAnalyticsBridge& QelvAnalyticsBridge::Current() { return Slot(); }

}  // namespace core

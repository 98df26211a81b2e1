/*
 * Holds one factory for the whole process and makes analytics clients through it. SetFactory and
 * UseJournal change what the next CreateAndroidClient returns; clients already made stay as they
 * are.
 */
#include <mutex>

#include "sdk/analytics/IAppAnalyticsService.h"
#include "sdk/analytics/StandInAppAnalyticsService.h"

namespace sdk {

namespace {
std::mutex gMutex;
AppAnalyticsClients::Factory DefaultFactory() {
  return [] { return std::make_shared<StandInAppAnalyticsService>(); };
}
AppAnalyticsClients::Factory& Slot() {
  static AppAnalyticsClients::Factory factory = DefaultFactory();
  return factory;
}
}  // namespace

std::shared_ptr<IAppAnalyticsService> AppAnalyticsClients::CreateAndroidClient() {
  Factory factory;
  {
    std::lock_guard lock(gMutex);
    // Copied under the lock but called outside it, so a factory may itself call SetFactory without
    // blocking on gMutex.
    factory = Slot();
  }
  return factory ? factory() : nullptr;
}

AppAnalyticsClients::Factory AppAnalyticsClients::SetFactory(Factory factory) {
  if (!factory) factory = DefaultFactory();
  std::lock_guard lock(gMutex);
  Factory previous = std::move(Slot());
  Slot() = std::move(factory);
  return previous;
}

void AppAnalyticsClients::UseJournal(std::filesystem::path file) {
  SetFactory([file = std::move(file)] { return std::make_shared<StandInAppAnalyticsService>(file); });
}

const char* AppAnalyticsValueTypeName(const AppAnalyticsValue& value) {
  // The numbers follow the order of the alternatives in AppAnalyticsValue; reordering that variant
  // means reordering these cases.
  switch (value.index()) {
    case 0: return "string";
    case 1: return "int32";
    case 2: return "float";
    default: return "double";
  }
}

}  // namespace sdk

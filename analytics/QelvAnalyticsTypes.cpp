/*
 * Maps an event category to the fixed text that the JSON event log writes as "category". The
 * results are string literals, so callers need not free or copy them.
 */
#include "analytics/QelvAnalyticsTypes.h"

namespace analytics {

const char* EventTypeName(QelvAnalyticsEventType type) {
  // There is no default label, so compilers that check enum switches can warn when a new category
  // has no case.
  switch (type) {
    case QelvAnalyticsEventType::Undefined: return "Undefined";
    case QelvAnalyticsEventType::Application: return "Application";
    case QelvAnalyticsEventType::Session: return "Session";
    case QelvAnalyticsEventType::Ad: return "Ad";
    case QelvAnalyticsEventType::Level: return "Level";
    case QelvAnalyticsEventType::IAP: return "IAP";
    case QelvAnalyticsEventType::Debug: return "Debug";
    case QelvAnalyticsEventType::ML: return "ML";
    case QelvAnalyticsEventType::ABTest: return "ABTest";
    case QelvAnalyticsEventType::Heartbeat: return "Heartbeat";
    case QelvAnalyticsEventType::Funnel: return "Funnel";
    case QelvAnalyticsEventType::Error: return "Error";
    case QelvAnalyticsEventType::Custom: return "Custom";
    case QelvAnalyticsEventType::Skin: return "Skin";
    case QelvAnalyticsEventType::Tutorial: return "Tutorial";
  }
  // Reached by a number outside the enumeration, such as 15 cast to the type.
  return "Undefined";
}

}  // namespace analytics

// One analytics event: a category, six qualifying enumerations and a map of named parameters.
// Copies share one parameter map, so the bus's stamps reach every copy.
#pragma once
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "analytics/ParamMap.h"
#include "analytics/QelvAnalyticsTypes.h"

namespace analytics {

using EventParams = ParamMap;

template <typename T>
struct IsOptional : std::false_type {};
template <typename U>
struct IsOptional<std::optional<U>> : std::true_type {};

struct QelvGameEvent {
  // The types are named with their namespace: the members reuse their names.
  analytics::QelvAnalyticsEventType QelvAnalyticsEventType = analytics::QelvAnalyticsEventType::Undefined;
  analytics::QelvAnalyticsApplicationEventType QelvAnalyticsApplicationEventType =
      analytics::QelvAnalyticsApplicationEventType::Undefined;
  QelvAnalyticsGameEventType EventType = QelvAnalyticsGameEventType::Undefined;
  analytics::QelvAnalyticsIAPEventType QelvAnalyticsIAPEventType = analytics::QelvAnalyticsIAPEventType::Undefined;
  QelvAnalyticsIAPEventStore QelvAnalyticsIAPStore = QelvAnalyticsIAPEventStore::Undefined;
  QelvAnalyticsAdKind QelvAnalyticsAdType = QelvAnalyticsAdKind::Undefined;
  analytics::QelvAnalyticsAdEventType QelvAnalyticsAdEventType = analytics::QelvAnalyticsAdEventType::Undefined;
  // May be missing until the bus creates it.
  std::shared_ptr<analytics::EventParams> EventParams;

  // The parameter under key p as T: T's default (no value for an optional) when the key is
  // missing or holds an empty value; std::bad_any_cast when the stored type is not exactly T
  // (or, for std::optional<U>, U).
  template <typename T>
  T TryGetParam(const std::string& p) const {
    if (!EventParams) return T{};
    auto it = EventParams->find(p);
    if (it == EventParams->end() || !it->second.has_value()) return T{};
    const std::any& v = it->second;
    if constexpr (IsOptional<T>::value) {
      using U = typename T::value_type;
      if (v.type() == typeid(U)) return std::any_cast<U>(v);
      return std::any_cast<T>(v);
    } else {
      return std::any_cast<T>(v);
    }
  }
};

}  // namespace analytics

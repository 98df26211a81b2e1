// The topics of the package's local notifications, at most one pending each. A topic's name is
// also the store key of its pending notification's identifier.
#pragma once
#include <cstdint>

namespace network {

enum class NotificationTopic : std::int32_t { Energy = 0, ReturnPlz = 1 };

// "Energy", "ReturnPlz".
const char* NotificationTopicName(NotificationTopic topic);

}  // namespace network

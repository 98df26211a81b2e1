// The result of adding points to the guest or pending bucket.
#pragma once

namespace network {

enum class PointsUpdateStatus { COMPLETED = 0, MAX_REACHED = 1 };

}  // namespace network

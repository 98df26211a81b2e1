// The result of adding points to the guest or pending bucket.
#pragma once

namespace network {

// NOT_KEPT: nothing was added (no saved account for a pending bucket, a pending bucket of another
// account waiting there, or the store could not be written); the caller still holds the points
// and must keep them another way, never count them as kept.
enum class PointsUpdateStatus { COMPLETED = 0, MAX_REACHED = 1, NOT_KEPT = 2 };

}  // namespace network

// The error codes the client makes itself for failures that never reached the server.
#pragma once

namespace network::ErrorCodes {

inline constexpr const char* NETWORK_ERROR = "NETWORK_ERROR";  // no connection or a time-out
inline constexpr const char* UNKNOWN_ERROR = "UNKNOWN_ERROR";  // an empty or unreadable reply

}  // namespace network::ErrorCodes

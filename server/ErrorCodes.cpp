#include "server/ErrorCodes.h"

namespace server::codes {

int HttpStatusFor(std::string_view code) {
  if (code.empty()) return 200;
  if (code == INVALID_REQUEST) return 400;
  if (code == USER_NOT_SIGNED_IN) return 401;
  if (code == INCORRECT_ACCOUNT || code == USER_BANNED) return 403;
  if (code == NOT_FOUND || code == UNKNOWN_GAME || code == NO_PENDING_WITHDRAW) return 404;
  if (code == METHOD_NOT_ALLOWED) return 405;
  if (code == PAYLOAD_TOO_LARGE) return 413;
  if (code == CANNOT_REQUEST_RESET_YET || code == CANNOT_REQUEST_VERIFICATION_YET || code == TOO_MANY_ATTEMPTS) return 429;
  if (code == INTERNAL_ERROR) return 500;
  if (code == GAME_DISABLED) return 503;
  // Every other refusal is a rule of the server saying no to a well-formed request.
  return 409;
}

}  // namespace server::codes

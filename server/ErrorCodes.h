// The codes the server answers in ErrorMessage, and the HTTP status that goes with each.
// The client reads the code, not the status; the status only tells other tools what
// happened.
#pragma once
#include <string_view>

namespace server::codes {

// Requests that cannot be read.
inline constexpr const char* INVALID_REQUEST = "INVALID_REQUEST";
// HttpStatusFor compares codes by content, not by address, so a code held in a string still finds
// its status. This one shares 404 with UNKNOWN_GAME and NO_PENDING_WITHDRAW.
inline constexpr const char* NOT_FOUND = "NOT_FOUND";
inline constexpr const char* METHOD_NOT_ALLOWED = "METHOD_NOT_ALLOWED";
inline constexpr const char* PAYLOAD_TOO_LARGE = "PAYLOAD_TOO_LARGE";
// Answers 500, and is also what random faults report unless the test sets another code.
inline constexpr const char* INTERNAL_ERROR = "INTERNAL_ERROR";
inline constexpr const char* UNKNOWN_GAME = "UNKNOWN_GAME";
// Credit throws this before it reads the batch's SyncGUID, so nothing enters the ledger and the
// same batch can still be credited later. The status is 503.
inline constexpr const char* GAME_DISABLED = "GAME_DISABLED";

// Sessions (who is calling).
inline constexpr const char* USER_NOT_SIGNED_IN = "USER_NOT_SIGNED_IN";
// Credit throws this when the batch's UserEmail, taken as empty if missing, does not match the
// signed-in account. It answers 403.
inline constexpr const char* INCORRECT_ACCOUNT = "INCORRECT_ACCOUNT";

// Sign-in, sign-up and linking.
inline constexpr const char* INVALID_EMAIL = "INVALID_EMAIL";
inline constexpr const char* INVALID_PASSWORD = "INVALID_PASSWORD";
inline constexpr const char* USER_DOES_NOT_EXIST = "USER_DOES_NOT_EXIST";
// Falls through to 409 in HttpStatusFor, which gives 401 to USER_NOT_SIGNED_IN alone.
inline constexpr const char* WRONG_PASSWORD = "WRONG_PASSWORD";
inline constexpr const char* USER_ALREADY_REGISTERED = "USER_ALREADY_REGISTERED";
inline constexpr const char* NON_LINKED_PROVIDER = "NON_LINKED_PROVIDER";
inline constexpr const char* WRONG_PROVIDER = "WRONG_PROVIDER";
inline constexpr const char* INVALID_PROVIDER_TOKEN = "INVALID_PROVIDER_TOKEN";
inline constexpr const char* FB_NO_EMAIL = "FB_NO_EMAIL";
inline constexpr const char* ACCOUNT_EXISTS_WITH_PROVIDER = "ACCOUNT_EXISTS_WITH_PROVIDER";
inline constexpr const char* PROVIDER_USED_FOR_SIGNUP = "PROVIDER_USED_FOR_SIGNUP";
inline constexpr const char* PROVIDER_ALREADY_LINKED = "PROVIDER_ALREADY_LINKED";
inline constexpr const char* LINK_PROVIDER_FAILED = "LINK_PROVIDER_FAILED";
inline constexpr const char* USER_BANNED = "USER_BANNED";
// Shares 429 with CANNOT_REQUEST_RESET_YET and CANNOT_REQUEST_VERIFICATION_YET.
inline constexpr const char* TOO_MANY_ATTEMPTS = "TOO_MANY_ATTEMPTS";

// E-mail verification and password reset.
inline constexpr const char* INVALID_CODE = "INVALID_CODE";
inline constexpr const char* INCORRECT_CODE = "INCORRECT_CODE";
inline constexpr const char* EMAIL_ALREADY_VERIFIED = "EMAIL_ALREADY_VERIFIED";
inline constexpr const char* CANNOT_REQUEST_RESET_YET = "CANNOT_REQUEST_RESET_YET";
inline constexpr const char* CANNOT_REQUEST_VERIFICATION_YET = "CANNOT_REQUEST_VERIFICATION_YET";
inline constexpr const char* CANNOT_RESET_PASSWORD_IN_NON_EMAIL_ACCOUNTS = "CANNOT_RESET_PASSWORD_IN_NON_EMAIL_ACCOUNTS";
inline constexpr const char* CANNOT_REQUEST_VERIFICATION_IN_NON_EMAIL_ACCOUNTS =
    "CANNOT_REQUEST_VERIFICATION_IN_NON_EMAIL_ACCOUNTS";
inline constexpr const char* INVALID_RESET_TOKEN = "INVALID_RESET_TOKEN";

// Profile.
inline constexpr const char* INVALID_USERNAME = "INVALID_USERNAME";
inline constexpr const char* USERNAME_ALREADY_SET = "USERNAME_ALREADY_SET";
inline constexpr const char* USERNAME_TAKEN = "USERNAME_TAKEN";
inline constexpr const char* SELF_REFERRAL_ERROR = "SELF_REFERRAL_ERROR";
inline constexpr const char* REFERRAL_ALREADY_SET = "REFERRAL_ALREADY_SET";
inline constexpr const char* INVALID_REFERRAL_REQUESTED = "INVALID_REFERRAL_REQUESTED";
inline constexpr const char* INVALID_REFERRAL = "INVALID_REFERRAL";

// Points.
inline constexpr const char* INVALID_POINTS = "INVALID_POINTS";
// Thrown when NormaliseGuid yields nothing. The ledger keeps the normalised form, so the duplicate
// check compares like with like.
inline constexpr const char* INVALID_SYNC_GUID = "INVALID_SYNC_GUID";
// The ledger lookup goes by SyncGUID alone, not by user, so a batch credited to one account is
// refused for every other account too.
inline constexpr const char* ALREADY_SYNCED = "ALREADY_SYNCED";
// Guest syncs only: the account must hold zero game points and must not have taken guest points
// before.
inline constexpr const char* NOT_NEW_ACCOUNT = "NOT_NEW_ACCOUNT";
// Registrations only. A pending sync short of energy is cut to what the budget pays for instead of
// being refused with this.
inline constexpr const char* NO_ENERGY = "NO_ENERGY";

// Cash-out.
inline constexpr const char* WITHDRAW_INVALID_REQUEST = "WITHDRAW.ERROR.INVALIDREQUEST";
// The dotted texts differ from the constants' names, so look for the text when tracing a reply.
// HttpStatusFor lists none of them, which makes them 409.
inline constexpr const char* WITHDRAW_INVALID_ADDRESS = "WITHDRAW.ERROR.INVALIDADDRESS";
inline constexpr const char* WITHDRAW_METHOD_UNAVAILABLE = "WITHDRAW.ERROR.METHODUNAVAILABLE";
inline constexpr const char* WITHDRAW_NOT_VERIFIED = "WITHDRAW.ACCOUNT.NOTVERIFIED";
inline constexpr const char* WITHDRAW_NO_FUNDS = "WITHDRAW.ERROR.NOFUNDS";
inline constexpr const char* WITHDRAW_ALREADY_PENDING = "WITHDRAW.ERROR.ALREADYPENDING";
inline constexpr const char* WITHDRAW_ALREADY_TO_THAT_WALLET = "WITHDRAW.ERROR.ALREADYTOTHATWALLET";
// Unlike the dotted codes above, this has its own status, 404.
inline constexpr const char* NO_PENDING_WITHDRAW = "NO_PENDING_WITHDRAW";

// The HTTP status of a reply with this code (200 for none).
int HttpStatusFor(std::string_view code);

}  // namespace server::codes

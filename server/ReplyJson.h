// Writing reply records so that every reply, refusals included, carries Succeeded and
// ErrorMessage: records that have no ErrorMessage member of their own get one appended.
#pragma once
#include <string>

#include "wire/JsonRecord.h"

namespace server {

template <typename R>
concept HasErrorMessage = requires(R r) { r.ErrorMessage; };

template <typename R>
struct WithErrorMessage {
  const R& record;
  wire::Text ErrorMessage;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    R::VisitMembers(self.record, visit);
    visit("ErrorMessage", self.ErrorMessage);
  }
};

template <typename R>
std::string ReplyJson(const R& record, const std::string& code = {}) {
  if constexpr (HasErrorMessage<R>) {
    if (code.empty()) return wire::ToJson(record);
    R copy = record;
    copy.ErrorMessage = code;
    return wire::ToJson(copy);
  } else {
    WithErrorMessage<R> wrapped{record, code.empty() ? wire::Text() : wire::Text(code)};
    return wire::ToJson(wrapped);
  }
}

// The record a refusal of this call carries: the record's own failure form with the code.
template <typename R>
std::string RefusalJson(const std::string& code) {
  if constexpr (requires { R::ErrorResponse(code); }) {
    return ReplyJson(R::ErrorResponse(code), code);
  } else if constexpr (requires { R::ErrorResponse(); }) {
    return ReplyJson(R::ErrorResponse(), code);
  } else {
    return ReplyJson(R{}, code);
  }
}

}  // namespace server

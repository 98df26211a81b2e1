// A request the server refuses by its rules: the reply carries Succeeded false and the code.
// Services throw it from inside a transaction, which then rolls back, so a refused call
// changes nothing.
#pragma once
#include <exception>
#include <string>

namespace server {

class Refusal : public std::exception {
 public:
  explicit Refusal(const char* code) : code_(code) {}
  const char* what() const noexcept override { return code_; }
  const char* Code() const { return code_; }

 private:
  const char* code_;  // one of ErrorCodes, never text from the request
};

}  // namespace server

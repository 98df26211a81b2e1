// Where a sign-in stand-in asks the person which account to use, as a provider's own account
// picker does: the accounts this device remembers, "another account", or cancel. The program
// installs a panel; without one (headless runs, tests) the question is answered "cancel" on
// the next frame, so nothing waits for a person who is not there. Process-wide; main thread.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

struct ChooserAccount {
  std::string subject;
  std::optional<std::string> email;
  std::string label;  // what the person sees
};

struct ChooserRequest {
  std::string provider;  // "Google" or "Facebook", for the title
  std::vector<ChooserAccount> remembered;
};

// Exactly one of the three.
struct ChooserAnswer {
  enum class Kind { Remembered, Another, Cancel } kind = Kind::Cancel;
  size_t index = 0;  // into ChooserRequest::remembered, for Remembered
};

using ChooserFunction = std::function<void(const ChooserRequest&, std::function<void(ChooserAnswer)> answer)>;

class SignInChooser {
 public:
  // Installs chooser (empty: none) and returns the previous one.
  static ChooserFunction SetCurrent(ChooserFunction chooser);
  // Asks the installed chooser, or answers "cancel" on the next frame of the current engine.
  static void Ask(const ChooserRequest& request, std::function<void(ChooserAnswer)> answer);
};

}  // namespace sdk

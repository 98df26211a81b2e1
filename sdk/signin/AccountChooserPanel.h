// The account chooser of the sign-in stand-ins as a person sees it: a small panel on a canvas
// of its own, over everything, with one button per account the device remembers, "another
// account" and cancel. Installed by the program when a person is there to answer.
#pragma once

namespace sdk {

class AccountChooserPanel {
 public:
  static constexpr const char* kCanvasName = "SignInChooser";
  static constexpr int kSortingOrder = 1000;
  // Makes the panel the process's chooser.
  static void Install();
};

}  // namespace sdk

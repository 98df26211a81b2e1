// Builds the sign-in screens as real panels on the package's canvas and wires them to an
// AuthController: the package's account page (the menu page), the sign-in page, the sign-up
// page and the forgot-password page, each a full-screen panel with its fields, error markers
// and buttons; the request loaders (the sign-in pages' and the points controller's); the
// full-screen loader. The main menu opens the account
// page (AuthController::sendToMenu). Sized for the portrait 1080 x 1920 reference. The pages
// start hidden.
#pragma once

namespace engine {
class AnimatedPanel;
class Text;
class Transform;
}  // namespace engine

namespace network {

class AuthController;
class ResetPassController;

struct AuthPages {
  engine::Text* accountStatus = nullptr;     // the menu page's line about who is signed in
  ResetPassController* resetPass = nullptr;  // on the forgot-password page
  // The points controller's own request loader (a registration or a profile action waiting for
  // its reply), apart from the sign-in pages' so that neither hides the other's.
  engine::AnimatedPanel* pointsLoader = nullptr;
};

// Names of the pages' objects, for tests and the autoplay.
namespace auth_pages {
inline constexpr const char* kMenuPage = "AccountMenuPage";
inline constexpr const char* kSignInPage = "SignInPage";
inline constexpr const char* kSignUpPage = "SignUpPage";
inline constexpr const char* kForgotPage = "ForgotPasswordPage";
inline constexpr const char* kRequestLoader = "RequestLoader";
inline constexpr const char* kFullLoader = "solid_loader";
inline constexpr const char* kPointsLoader = "PointsRequestLoader";
}  // namespace auth_pages

AuthPages BuildAuthPages(engine::Transform& canvas, AuthController& controller);

}  // namespace network

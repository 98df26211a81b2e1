/*
 * Builds the account screens in code: small helpers make a page, button, field, marker or loader,
 * and BuildAuthPages assembles them on the canvas. References flow into the AuthController, which
 * gets its fields, markers, page roots and two of the loaders; taps and edits flow back through
 * listeners that call its methods. The signed-in state is read by AccountStatusLine when the
 * account page is enabled, not while the pages are built. Creation order matters, because later
 * siblings on the canvas are drawn over earlier ones.
 */
#include "network/screens/AuthPages.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/client/AccountManager.h"
#include "network/screens/AuthController.h"
#include "network/screens/PackageUiParts.h"
#include "network/screens/ResetPassController.h"

namespace network {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {
using ui::kInk;
using ui::kCard;
using ui::kGreen;
using ui::kBlue;
using ui::kGrey;
const Color kHint{1, 1, 1, 0.45f};
const Color kDim{0.02f, 0.03f, 0.08f, 0.80f};
const Color kField{0.07f, 0.08f, 0.13f, 1};
const Color kRed{0.92f, 0.33f, 0.33f, 1};
const Color kGoogle{0.86f, 0.27f, 0.22f, 1};
const Color kFacebook{0.23f, 0.35f, 0.6f, 1};

// Sliced stretches the middle of a sprite and keeps its borders, so one panel or button sprite
// serves several sizes. The flat dims pass false. The image is returned so that callers can adjust
// it further, as MakeButton and MakeLoader do.
engine::Image* AddImage(GameObject* go, const std::string& sprite, Color color, bool sliced = true) {
  auto* image = go->AddComponent<engine::Image>();
  image->SetSprite(sprite);
  image->color = color;
  if (sliced) image->type = engine::ImageType::Sliced;
  return image;
}

engine::Text* AddText(GameObject* go, const std::string& text, int size, Color color = kInk,
                      engine::FontStyle style = engine::FontStyle::Normal,
                      engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = alignment;
  t->fontStyle = style;
  // Labels lie over buttons and fields; as raycast targets they would take the taps meant for the
  // control below.
  t->raycastTarget = false;
  return t;
}

// A page: a dimmed screen that takes every tap behind it, and a card from the top.
struct Page {
  // The root is what gets shown and hidden; the card is the parent for the page's contents.
  GameObject* root;
  engine::Transform* card;
};
// The dim is created before the card so that it lies behind it. Only the card's height varies
// between pages; its width stays 940, which the 760-wide rows rely on.
Page MakePage(const std::string& name, engine::Transform& parent, const std::string& title, float cardHeight) {
  GameObject* root = engine::Ui::CreateStretched(name, &parent);
  AddImage(engine::Ui::CreateStretched("Dim", &root->transform()), "White", kDim, false);
  GameObject* card = engine::Ui::CreateAnchored("Card", &root->transform(), {0.5f, 0.5f}, {0, 0}, {940, cardHeight});
  AddImage(card, "Panel", kCard);
  AddText(engine::Ui::CreateAnchored("Title", &card->transform(), {0.5f, 1}, {0, -90}, {860, 110}), title, 68, kInk,
          engine::FontStyle::Bold);
  // The caller gets a page that is already hidden, so components added to the root afterwards can
  // have their references filled before the page is first shown.
  root->SetActive(false);
  return {root, &card->transform()};
}

// The position counts from the middle of the parent's top edge, so a more negative y is lower:
// -490 sits 150 below -340.
engine::Button* MakeButton(const std::string& name, engine::Transform* parent, const std::string& label, Color color,
                           Vec2 position, Vec2 size = {760, 120}) {
  GameObject* go = engine::Ui::CreateAnchored(name, parent, {0.5f, 1}, position, size);
  auto* button = go->AddComponent<engine::Button>();
  // The button's own background is its target graphic, so the pressed and disabled looks act on
  // that image and not on the label.
  button->targetGraphic = AddImage(go, "RoundButton", color);
  AddText(engine::Ui::CreateStretched("Label", &go->transform()), label, 46, kInk, engine::FontStyle::Bold);
  return button;
}

// The typed text and the hint are two separate labels in the same place, both 700 wide inside a
// 760 box, which leaves 30 on each side. The InputField is added last because it needs both of
// them.
engine::InputField* MakeField(const std::string& name, engine::Transform* parent, const std::string& hint, float y,
                              engine::InputField::ContentType type) {
  GameObject* go = engine::Ui::CreateAnchored(name, parent, {0.5f, 1}, {0, y}, {760, 110});
  AddImage(go, "RoundButton", kField);
  auto* text = AddText(engine::Ui::CreateAnchored("Text", &go->transform(), {0.5f, 0.5f}, {0, 0}, {700, 90}), "", 42, kInk,
                       engine::FontStyle::Normal, engine::TextAnchor::MiddleLeft);
  auto* placeholder = AddText(engine::Ui::CreateAnchored("Placeholder", &go->transform(), {0.5f, 0.5f}, {0, 0}, {700, 90}),
                              hint, 42, kHint, engine::FontStyle::Normal, engine::TextAnchor::MiddleLeft);
  auto* field = go->AddComponent<engine::InputField>();
  field->textComponent = text;
  field->placeholder = placeholder;
  field->contentType = type;
  field->characterLimit = 128;
  return field;
}

// A red note under a field, shown by a reply's code.
GameObject* MakeMarker(const std::string& name, engine::Transform* parent, const std::string& text, float y) {
  GameObject* go = engine::Ui::CreateAnchored(name, parent, {0.5f, 1}, {0, y}, {760, 50});
  AddText(go, text, 34, kRed, engine::FontStyle::Bold, engine::TextAnchor::MiddleLeft);
  go->SetActive(false);
  return go;
}

// fullScreen decides whether the loader blocks input. The dim and the box must agree on it: a box
// that still took taps would leave a dead patch in the middle of the playable game.
engine::AnimatedPanel* MakeLoader(const std::string& name, engine::Transform& parent, const std::string& label,
                                  bool fullScreen) {
  GameObject* root = engine::Ui::CreateStretched(name, &parent);
  auto* panel = root->AddComponent<engine::AnimatedPanel>();
  GameObject* dim = engine::Ui::CreateStretched("Dim", &root->transform());
  // The full-screen loader only shows that the package is starting: the game below it stays
  // playable, so a start-up that waits on the network never holds the player (or the bot) up.
  AddImage(dim, "White", fullScreen ? Color{0.05f, 0.06f, 0.12f, 0.55f} : Color{0.02f, 0.03f, 0.08f, 0.45f}, false)
      ->raycastTarget = !fullScreen;
  GameObject* box = engine::Ui::CreateAnchored("Box", &root->transform(), {0.5f, 0.5f}, {0, 0}, {520, 160});
  AddImage(box, "Panel", kCard)->raycastTarget = !fullScreen;
  AddText(engine::Ui::CreateStretched("Label", &box->transform()), label, 52, kInk, engine::FontStyle::Bold);
  root->SetActive(false);
  return panel;
}

// Keeps the menu page's line about the account up to date whenever the page opens.
class AccountStatusLine : public engine::Component {
 public:
  engine::Ref<engine::Text> line;
  engine::Ref<GameObject> signedInOnly, guestOnly;
  // The account is read once per enabling. No saved account means a guest, and the two groups get
  // opposite states from the same check, so the actions shown match the line of text. An
  // unconfirmed account is marked as not verified only when its provider is "email"; one from
  // another provider, or with none recorded, shows no note.
  void OnEnable() override {
    auto account = AccountManager::fetchLocalAccountData();
    if (engine::Text* t = line.Get())
      t->text = account ? "Signed in as " + account->Email.value_or(std::string()) +
                              (account->EmailConfirmed ? "" : (account->provider.value_or("") == "email" ? " (not verified)" : ""))
                        : std::string("Playing as a guest");
    if (GameObject* go = signedInOnly.Get()) go->SetActive(account.has_value());
    if (GameObject* go = guestOnly.Get()) go->SetActive(!account.has_value());
  }
};
}  // namespace

AuthPages BuildAuthPages(engine::Transform& canvas, AuthController& c) {
  using Type = engine::InputField::ContentType;
  // The pointers returned here own nothing; the objects belong to the canvas's tree.
  AuthPages pages;
  // Listeners hold this reference and look it up on each event, so one that fires after the
  // controller is gone does nothing.
  engine::Ref<AuthController> self(&c);
  // Turns a function taking the controller into a listener that accepts whatever arguments an
  // event passes and drops them. That lets the same wrapper serve both clicks and value changes.
  auto on = [self](auto fn) {
    return [self, fn](auto&&...) {
      if (AuthController* controller = self.Get()) fn(*controller);
    };
  };

  // The account page: who is signed in, and the ways on.
  Page menu = MakePage(auth_pages::kMenuPage, canvas, "Account", 1200);
  auto* status = menu.root->AddComponent<AccountStatusLine>();
  pages.accountStatus = AddText(engine::Ui::CreateAnchored("Status", menu.card, {0.5f, 1}, {0, -200}, {860, 90}), "", 40);
  status->line = pages.accountStatus;
  // Both groups are one unit high at the card's top edge, so a y inside them means practically the
  // same as on the card itself. They may overlap because AccountStatusLine shows one and hides the
  // other.
  GameObject* guestOnly = engine::Ui::CreateAnchored("GuestActions", menu.card, {0.5f, 1}, {0, 0}, {940, 1});
  GameObject* accountOnly = engine::Ui::CreateAnchored("AccountActions", menu.card, {0.5f, 1}, {0, 0}, {940, 1});
  status->guestOnly = guestOnly;
  status->signedInOnly = accountOnly;
  // The target page is looked up at the tap, not here: accountLoginPage is still unset at this
  // point and is filled at the end of this function.
  MakeButton("OpenSignIn", &guestOnly->transform(), "SIGN IN", kGreen, {0, -340})
      ->onClick.AddListener(on([](AuthController& a) { a.ShowPage(a.accountLoginPage.Get()); }));
  MakeButton("OpenSignUp", &guestOnly->transform(), "CREATE ACCOUNT", kBlue, {0, -490})
      ->onClick.AddListener(on([](AuthController& a) { a.ShowPage(a.signUpPage.Get()); }));
  c.verify_email_code = MakeField("VerificationCode", &accountOnly->transform(), "Verification code", -340, Type::IntegerNumber);
  c.verify_email_code->onValueChanged.AddListener(on([](AuthController& a) { a.verificationCodeValueChanged("VERIFICATION_CODE"); }));
  // Two half buttons share a row: 370 wide and centred at -195 and 195, they span -380 to -10 and
  // 10 to 380, which matches a full 760 button with a gap of 20. The empty callback means this
  // page does nothing of its own with the result.
  MakeButton("SendCode", &accountOnly->transform(), "SEND CODE", kBlue, {-195, -490}, {370, 120})
      ->onClick.AddListener(on([](AuthController& a) { a.requestEmailVerification({}); }));
  MakeButton("Verify", &accountOnly->transform(), "VERIFY", kGreen, {195, -490}, {370, 120})
      ->onClick.AddListener(on([](AuthController& a) {
        // The answer comes later, so the callback takes its own reference instead of keeping the
        // controller's address. Only a success leaves the page; after a failure the typed code
        // stays there to be corrected.
        a.verifyEmailWithCode([self = engine::Ref<AuthController>(&a)](bool ok) {
          if (AuthController* controller = self.Get(); controller && ok) controller->sendToMenu();
        });
      }));
  MakeButton("SignOut", &accountOnly->transform(), "SIGN OUT", kRed, {0, -640})
      ->onClick.AddListener(on([](AuthController& a) { a.AskForSignOut(); }));
  // CLOSE hangs on the card and not on a group, so guests and signed-in players both have it.
  MakeButton("CloseAccount", menu.card, "CLOSE", kGrey, {0, -1080})
      ->onClick.AddListener(on([](AuthController& a) { a.ShowPage(nullptr); }));

  // Sign-in.
  Page signIn = MakePage(auth_pages::kSignInPage, canvas, "Sign in", 1500);
  // Rows on the form pages follow one rhythm: a marker sits 80 below its field and the next field
  // 80 below that, as in -230, -310, -390.
  c.login_email = MakeField("LoginEmail", signIn.card, "E-mail", -230, Type::EmailAddress);
  c.login_error_email = MakeMarker("LoginErrorEmail", signIn.card, "Enter a valid e-mail address", -310);
  c.login_password = MakeField("LoginPassword", signIn.card, "Password", -390, Type::Password);
  // This is wording only and checks nothing. The same 10 appears in the sign-up page's password
  // hint and marker, so a changed limit has to be changed in each text.
  c.login_error_pass = MakeMarker("LoginErrorPassword", signIn.card, "At least 10 characters", -470);
  // The listener passes an id, not the text. One method serves the sign-in, sign-up and reset
  // e-mail fields, and the id tells it which one changed.
  c.login_email->onValueChanged.AddListener(on([](AuthController& a) { a.emailValueChanged("LOGIN_EMAIL"); }));
  c.login_password->onValueChanged.AddListener(on([](AuthController& a) { a.passValueChanged("LOGIN_PASSWORD"); }));
  MakeButton("SignInButton", signIn.card, "SIGN IN", kGreen, {0, -580})
      ->onClick.AddListener(on([](AuthController& a) { a.SignIn("EMAIL_SIGNIN"); }));
  MakeButton("SignInGoogle", signIn.card, "SIGN IN WITH GOOGLE", kGoogle, {0, -730})
      ->onClick.AddListener(on([](AuthController& a) { a.SignIn("GOOGLE"); }));
  MakeButton("SignInFacebook", signIn.card, "SIGN IN WITH FACEBOOK", kFacebook, {0, -880})
      ->onClick.AddListener(on([](AuthController& a) { a.SignIn("FACEBOOK"); }));
  MakeButton("OpenForgot", signIn.card, "FORGOT PASSWORD?", kGrey, {0, -1030})
      ->onClick.AddListener(on([](AuthController& a) { a.ShowPage(a.forgotPasswordPage.Get()); }));
  MakeButton("OpenSignUpFromSignIn", signIn.card, "CREATE ACCOUNT", kBlue, {0, -1180})
      ->onClick.AddListener(on([](AuthController& a) { a.ShowPage(a.signUpPage.Get()); }));
  MakeButton("BackFromSignIn", signIn.card, "BACK", kGrey, {0, -1380})
      ->onClick.AddListener(on([](AuthController& a) { a.sendToMenu(); }));

  // Sign-up.
  Page signUp = MakePage(auth_pages::kSignUpPage, canvas, "Create account", 1300);
  c.signup_email = MakeField("SignUpEmail", signUp.card, "E-mail", -230, Type::EmailAddress);
  c.signup_error_email = MakeMarker("SignUpErrorEmail", signUp.card, "Enter a valid e-mail address", -310);
  c.signup_password = MakeField("SignUpPassword", signUp.card, "Password (10 characters or more)", -390, Type::Password);
  c.signup_error_pass = MakeMarker("SignUpErrorPassword", signUp.card, "At least 10 characters", -470);
  c.signup_repeat_password = MakeField("SignUpRepeatPassword", signUp.card, "Repeat the password", -550, Type::Password);
  c.signup_error_repeat = MakeMarker("SignUpErrorRepeat", signUp.card, "The passwords differ", -630);
  c.signup_email->onValueChanged.AddListener(on([](AuthController& a) { a.emailValueChanged("SIGNUP_EMAIL"); }));
  c.signup_password->onValueChanged.AddListener(on([](AuthController& a) { a.passValueChanged("SIGNUP_PASSWORD"); }));
  c.signup_repeat_password->onValueChanged.AddListener(
      on([](AuthController& a) { a.repeatPassValueChanged("SIGNUP_REPEAT_PASSWORD"); }));
  // Sign-up goes through the same SignIn entry as the other ways in; only the string tells them
  // apart.
  MakeButton("SignUpButton", signUp.card, "SIGN UP", kGreen, {0, -760})
      ->onClick.AddListener(on([](AuthController& a) { a.SignIn("EMAIL_SIGNUP"); }));
  MakeButton("OpenSignInFromSignUp", signUp.card, "I HAVE AN ACCOUNT", kBlue, {0, -910})
      ->onClick.AddListener(on([](AuthController& a) { a.ShowPage(a.accountLoginPage.Get()); }));
  MakeButton("BackFromSignUp", signUp.card, "BACK", kGrey, {0, -1180})
      ->onClick.AddListener(on([](AuthController& a) { a.sendToMenu(); }));

  // Forgot password.
  Page forgot = MakePage(auth_pages::kForgotPage, canvas, "Reset password", 900);
  c.forgot_pass_email = MakeField("ForgotEmail", forgot.card, "E-mail", -230, Type::EmailAddress);
  c.forgot_email_error = MakeMarker("ForgotErrorEmail", forgot.card, "Enter a valid e-mail address", -310);
  c.forgot_pass_email->onValueChanged.AddListener(on([](AuthController& a) { a.emailValueChanged("FORGOT_PASS_EMAIL"); }));
  // The send button counts the resend lock down while it runs.
  auto* resetPass = forgot.root->AddComponent<ResetPassController>();
  resetPass->authController = &c;
  resetPass->buttonToControl = MakeButton("SendResetLink", forgot.card, "SEND LINK", kGreen, {0, -420});
  // The page is already hidden here, so the search for the label has to include inactive children,
  // which is what true asks for.
  resetPass->buttonTextToControl = resetPass->buttonToControl->gameObject()->GetComponentInChildren<engine::Text>(true);
  // This click goes to the page's own ResetPassController, so it needs its own reference instead
  // of the wrapper around AuthController.
  engine::Ref<ResetPassController> resetRef(resetPass);
  resetPass->buttonToControl->onClick.AddListener([resetRef] {
    if (ResetPassController* r = resetRef.Get()) r->requestResetPassword();
  });
  pages.resetPass = resetPass;
  // Leads back to the sign-in page, where this page was opened from, while the BACK buttons of
  // sign-in and sign-up go to the account page.
  MakeButton("BackFromForgot", forgot.card, "BACK", kGrey, {0, -780})
      ->onClick.AddListener(on([](AuthController& a) { a.ShowPage(a.accountLoginPage.Get()); }));

  c.menuPage = menu.root;
  c.accountLoginPage = signIn.root;
  c.signUpPage = signUp.root;
  c.forgotPasswordPage = forgot.root;

  // The loaders go last, over the pages.
  c.loadingObject = MakeLoader(auth_pages::kRequestLoader, canvas, "Please wait...", false);
  pages.pointsLoader = MakeLoader(auth_pages::kPointsLoader, canvas, "Please wait...", false);
  // Created last, so it covers the request loaders too, yet it lets taps through to whatever lies
  // below.
  c.solid_loader = MakeLoader(auth_pages::kFullLoader, canvas, "Loading...", true);
  return pages;
}

}  // namespace network

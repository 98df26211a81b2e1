/*
 * Builds the account screens in code: the account page, the deletion page with its confirmation,
 * the e-mail verification page, and the settings row that opens them. BuildAccountPages creates
 * every page hidden, fills in the fields of its controller, connects the buttons and returns a
 * view that can open the pages. AddAccountSettingsRow needs that view, so it comes second. The
 * listeners outlive both functions; they hold copies of the view or references that are checked at
 * each tap.
 */
#include "network/screens/AccountPages.h"

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/client/UserController.h"
#include "network/screens/AccountPageUIController.h"
#include "network/screens/AccountSettingsButtonController.h"
#include "network/screens/AuthController.h"
#include "network/screens/DeleteAccountUIController.h"
#include "network/screens/HapticAndSoundController.h"
#include "network/screens/PackageUiParts.h"
#include "network/screens/VerifyEmailController.h"

namespace network {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vec2;

namespace {

const Color kRed{0.92f, 0.33f, 0.33f, 1};
const Color kGoogle{0.86f, 0.27f, 0.22f, 1};
const Color kFacebook{0.23f, 0.35f, 0.6f, 1};

// The root is what gets shown and hidden; the card is the parent for the page's content.
struct Page {
  GameObject* root;
  Transform* card;
};

// A dimmed screen that takes every tap behind it, and a card with the page's title.
Page MakePage(const std::string& name, Transform& parent, const std::string& title, float cardHeight) {
  GameObject* root = engine::Ui::CreateStretched(name, &parent);
  // Created before the card, so that the card lies over it.
  ui::AddImage(engine::Ui::CreateStretched("Dim", &root->transform()), "White", ui::kDim);
  GameObject* card = engine::Ui::CreateAnchored("Card", &root->transform(), {0.5f, 0.5f}, {0, 0}, {940, cardHeight});
  ui::AddImage(card, "Panel", ui::kCard, true);
  ui::AddLabel(engine::Ui::CreateAnchored("Title", &card->transform(), {0.5f, 1}, {0, -90}, {860, 110}), title, 66,
               engine::FontStyle::Bold);
  // Hidden before the caller adds a controller, so the controller's fields can all be set while
  // the page is still inactive.
  root->SetActive(false);
  return {root, &card->transform()};
}

// The anchor is the middle of the card's top edge and y counts downwards as negative: -200 places
// a label 200 units below that edge. PageButton, PageField and ErrorNote place their elements the
// same way.
engine::Text* Label(const std::string& name, Transform* parent, const std::string& text, int size, float y,
                    float height = 80, engine::FontStyle style = engine::FontStyle::Normal) {
  return ui::AddLabel(engine::Ui::CreateAnchored(name, parent, {0.5f, 1}, {0, y}, {860, height}), text, size, style);
}

// The action stays with the button after the building function has returned, so it must capture
// copies or checked references, not locals by reference.
engine::Button* PageButton(const std::string& name, Transform* parent, const std::string& label, Color color, float y,
                           std::function<void()> action, Vec2 size = {760, 120}) {
  GameObject* go = engine::Ui::CreateAnchored(name, parent, {0.5f, 1}, {0, y}, size);
  engine::Button* button = ui::AddButton(go, label, color, 44);
  button->onClick.AddListener(std::move(action));
  return button;
}

engine::InputField* PageField(const std::string& name, Transform* parent, const std::string& hint, float y) {
  GameObject* go = engine::Ui::CreateAnchored(name, parent, {0.5f, 1}, {0, y}, {760, 110});
  engine::InputField* field = ui::AddInputField(go, hint);
  if (engine::Text* t = field->textComponent.Get()) t->fontSize = 44;
  return field;
}

// Returns the object instead of its label, because the note is shown and hidden as a whole; it
// starts hidden.
GameObject* ErrorNote(const std::string& name, Transform* parent, const std::string& text, float y) {
  GameObject* go = engine::Ui::CreateAnchored(name, parent, {0.5f, 1}, {0, y}, {760, 56});
  ui::AddLabel(go, text, 36, engine::FontStyle::Bold)->color = kRed;
  go->SetActive(false);
  return go;
}

void SetShown(const engine::Ref<GameObject>& go, bool shown) {
  if (GameObject* g = go.Get()) g->SetActive(shown);
}

// One provider's row: its name, then its LINK button or its linked mark.
struct ProviderRow {
  GameObject* row;
  engine::Button* link;
  GameObject* linked;
};
ProviderRow MakeProviderRow(const std::string& name, Transform* parent, const std::string& caption, Color color,
                            const std::string& linkLabel, const std::string& linkedLabel) {
  GameObject* row = engine::Ui::CreateElement(name, parent);
  ui::SetHeight(row, 100);
  ui::AddImage(row, "RoundButton", ui::kRow, true);
  auto* line = row->AddComponent<engine::HorizontalLayoutGroup>();
  line->padding = {30, 20, 10, 10};
  line->spacing = 20;
  line->childControlWidth = true;
  line->childControlHeight = true;
  line->childForceExpandWidth = false;
  line->childForceExpandHeight = true;
  GameObject* captionObject = engine::Ui::CreateElement("Caption", &row->transform());
  ui::AddLabel(captionObject, caption, 42, engine::FontStyle::Bold, engine::TextAnchor::MiddleLeft);
  // The caption is the only element here given a flexible width, so it takes the space the others
  // leave. Link and Linked both ask for 300, which keeps the caption's width the same when one
  // replaces the other.
  captionObject->AddComponent<engine::LayoutElement>()->flexibleWidth = 1;
  GameObject* linkObject = engine::Ui::CreateElement("Link", &row->transform());
  linkObject->AddComponent<engine::LayoutElement>()->preferredWidth = 300;
  engine::Button* link = ui::AddButton(linkObject, linkLabel, color, 38);
  GameObject* linked = engine::Ui::CreateElement("Linked", &row->transform());
  linked->AddComponent<engine::LayoutElement>()->preferredWidth = 300;
  ui::AddLabel(linked, linkedLabel, 38, engine::FontStyle::Bold)->color = ui::kGreen;
  // Only a starting state: for the account page, RefreshProviders sets both marks again whenever
  // the page opens for an account.
  linked->SetActive(false);
  return {row, link, linked};
}

}  // namespace

void AccountPagesView::OpenAccountPage() const {
  if (accountPage) accountPage->SetActive(true);
}
void AccountPagesView::OpenDeletePage() const {
  if (deletePage) deletePage->SetActive(true);
}
void AccountPagesView::OpenVerifyPage() const {
  if (!verifyPage) return;
  // The verification page opens through its panel so that it is animated in; plain activation is
  // the fallback for a root without one.
  if (auto* panel = verifyPage->GetComponent<engine::AnimatedPanel>()) panel->Show();
  else verifyPage->SetActive(true);
}

// The order of the steps matters. Listeners that close a page need the reference to its root
// first, and the account page's own buttons come last because they copy the view. Besides building
// pages, this also fills in fields of the sign-in controller: its verification code input and its
// account page.
AccountPagesView BuildAccountPages(Transform& parent, AuthController& auth, UserController& users) {
  AccountPagesView view;
  engine::Ref<AuthController> signIn(&auth);

  // The account page.
  Page account = MakePage(account_pages::kAccountPage, parent, "Your account", 1500);
  view.accountPage = account.root;
  auto* page = account.root->AddComponent<AccountPageUIController>();
  view.account = page;
  page->authController = &auth;
  // The e-mail and user name start empty; OnEnable writes them each time the page opens.
  page->email = Label("Email", account.card, "", 42, -200);
  page->username = Label("Username", account.card, "", 46, -270, 70, engine::FontStyle::Bold);
  Label("ProvidersCaption", account.card, "Sign-in providers", 38, -360, 60)->color = ui::kSoftInk;
  GameObject* body = engine::Ui::CreateAnchored("Providers", account.card, {0.5f, 1}, {0, -660}, {860, 520});
  ui::AddColumn(body, 16);
  page->bodyLayout = &engine::RectTransform::Require(*body);
  engine::Ref<AccountPageUIController> self(page);
  ProviderRow google = MakeProviderRow("GoogleRow", &body->transform(), "Google", kGoogle, "LINK", "LINKED");
  google.link->onClick.AddListener([self] {
    if (AccountPageUIController* p = self.Get()) p->linkGoogle();
  });
  // RefreshProviders switches the button's whole object, so the object is stored and not the
  // button.
  page->g_btn_link = google.link->gameObject();
  page->g_btn_linked = google.linked;
  ProviderRow facebook = MakeProviderRow("FacebookRow", &body->transform(), "Facebook", kFacebook, "LINK", "LINKED");
  facebook.link->onClick.AddListener([self] {
    if (AccountPageUIController* p = self.Get()) p->linkFacebook();
  });
  page->f_btn_link = facebook.link->gameObject();
  page->f_btn_linked = facebook.linked;
  ProviderRow apple = MakeProviderRow("AppleRow", &body->transform(), "Apple", ui::kGrey, "LINK", "LINKED");
  apple.link->SetInteractable(false);  // no Apple sign-in on this build
  page->apl_btn_link = apple.link->gameObject();
  page->apl_btn_linked = apple.linked;
  // The whole row is handed over, since RefreshProviders hides it through kShowsAppleRow whatever
  // the account's Apple link is.
  page->appleVerificationProvider = apple.row;
  // Wraps the mail row in a column of its own, so the block can be hidden as one and its layout
  // rebuilt before the body's.
  GameObject* verification = engine::Ui::CreateElement("Verification", &body->transform());
  ui::AddColumn(verification, 0);
  page->verificationLayout = &engine::RectTransform::Require(*verification);
  ProviderRow mail = MakeProviderRow("EmailRow", &verification->transform(), "E-mail", ui::kGold, "VERIFY", "VERIFIED");
  page->mail_btn_link = mail.link->gameObject();
  page->mail_btn_linked = mail.linked;
  // The wrapper is stored here, not mail.row: hiding it takes the row along.
  page->emailVerificationProvider = verification;

  // The deletion page and its confirmation, over the account page.
  Page deletion = MakePage(account_pages::kDeletePage, parent, "Delete account", 1250);
  view.deletePage = deletion.root;
  auto* deleter = deletion.root->AddComponent<DeleteAccountUIController>();
  view.deletion = deleter;
  // The deletion controller gets the user controller, not the sign-in controller the account page
  // uses.
  deleter->userController = &users;
  Label("Warning", deletion.card,
        "Your account and its Game Points are deleted from the network for good. Type the code below to confirm.", 38,
        -240, 180);
  GameObject* codeBox = engine::Ui::CreateAnchored("CodeBox", deletion.card, {0.5f, 1}, {0, -430}, {520, 130});
  ui::AddImage(codeBox, "RoundButton", ui::kRow, true);
  deleter->confirmationCodeText =
      ui::AddLabel(engine::Ui::CreateStretched("ConfirmationCode", &codeBox->transform()), "", 76, engine::FontStyle::Bold);
  deleter->confirmationCodeText->color = ui::kGold;
  deleter->verify_delete_code = PageField("DeleteCodeInput", deletion.card, "Type the code", -590);
  engine::Ref<DeleteAccountUIController> deleterRef(deleter);
  // Runs at every edit. The new text is not passed on, as the controller already holds the field
  // in verify_delete_code.
  deleter->verify_delete_code->onValueChanged.AddListener([deleterRef](const std::string&) {
    if (DeleteAccountUIController* d = deleterRef.Get()) d->verificationCodeValueChanged();
  });
  deleter->codeErrorText = ErrorNote("CodeError", deletion.card, "The code does not match", -680);
  PageButton("ConfirmDeleteButton", deletion.card, "DELETE MY ACCOUNT", kRed, -810, [deleterRef] {
    if (DeleteAccountUIController* d = deleterRef.Get()) d->RequestAccountDeletion();
  });
  // Taken as references because the listeners below run long after this function's locals are
  // gone.
  engine::Ref<GameObject> deletionRoot(deletion.root), accountRoot(account.root);
  // Hides the deletion page alone, so the account page beneath it is there again as it was.
  PageButton("CancelDeleteButton", deletion.card, "CANCEL", ui::kGrey, -960, [deletionRoot] { SetShown(deletionRoot, false); });

  Page deleted = MakePage(account_pages::kDeletedPage, parent, "Account deleted", 700);
  view.deletedPage = deleted.root;
  // No button built here opens this page; it is handed to the deletion controller instead.
  deleter->accountDeletedConfirmationPage = deleted.root;
  Label("DeletedText", deleted.card, "Your account is gone. You play on as a guest.", 40, -250, 140);
  engine::Ref<GameObject> deletedRoot(deleted.root);
  PageButton("DeletedOkButton", deleted.card, "OK", ui::kGreen, -520, [deletedRoot, deletionRoot, accountRoot] {
    // Closes all three pages, because the two beneath belong to an account that no longer exists.
    // The list holds pointers to the captured references, so none is copied.
    for (const auto* go : {&deletedRoot, &deletionRoot, &accountRoot}) SetShown(*go, false);
  });

  // The verification page, animated in and out.
  Page verify = MakePage(account_pages::kVerifyPage, parent, "Verify your e-mail", 1150);
  view.verifyPage = verify.root;
  // The panel sits on the page's root because OpenVerifyPage looks for it there. It is created
  // before the verifier's fields are set, since the verifier keeps it as animationManager.
  auto* panel = verify.root->AddComponent<engine::AnimatedPanel>();
  auto* verifier = verify.root->AddComponent<VerifyEmailController>();
  view.verify = verifier;
  verifier->authController = &auth;
  verifier->animationManager = panel;
  verifier->accountPage = account.root;
  Label("VerifyHint", verify.card, "Type the six-digit code we sent to your e-mail address.", 40, -230, 130);
  // The code field belongs to the sign-in controller, not to the page's verifier, so its edits are
  // reported there too, under the tag VERIFY_PAGE_CODE.
  auth.verify_page_code = PageField("VerifyPageCode", verify.card, "Verification code", -390);
  auth.verify_page_code->contentType = engine::InputField::ContentType::IntegerNumber;
  auth.verify_page_code->onValueChanged.AddListener([signIn](const std::string&) {
    if (AuthController* a = signIn.Get()) a->verificationCodeValueChanged("VERIFY_PAGE_CODE");
  });
  engine::Ref<VerifyEmailController> verifierRef(verifier);
  verifier->verifyEmailButton = PageButton("VerifyEmailButton", verify.card, "VERIFY", ui::kGreen, -540, [verifierRef] {
    if (VerifyEmailController* v = verifierRef.Get()) v->verifyAccount();
  });
  // The label is taken from the verifier's own resendText, so the button and its controller start
  // with the same wording.
  verifier->resendButton = PageButton("ResendCodeButton", verify.card, verifier->resendText, ui::kBlue, -690, [verifierRef] {
    if (VerifyEmailController* v = verifierRef.Get()) v->requestEmailVerification();
  });
  // The argument true includes inactive children. The page is still hidden at this point, so a
  // search of active objects alone would miss the label.
  verifier->resendButtonText = verifier->resendButton->gameObject()->GetComponentInChildren<engine::Text>(true);
  engine::Ref<engine::AnimatedPanel> verifyPanel(panel);
  // Closes through the panel so that the page is animated out; switching the root off would skip
  // that.
  PageButton("CloseVerifyButton", verify.card, "CLOSE", ui::kGrey, -1040, [verifyPanel] {
    if (engine::AnimatedPanel* p = verifyPanel.Get()) p->Hide();
  });

  // The account page's own buttons, now that the pages they open exist.
  mail.link->onClick.AddListener([view] { view.OpenVerifyPage(); });
  PageButton("AccountPageSignOut", account.card, "SIGN OUT", ui::kBlue, -1000, [signIn] {
    if (AuthController* a = signIn.Get()) a->AskForSignOut();
  });
  PageButton("OpenDeleteButton", account.card, "DELETE ACCOUNT", kRed, -1150, [view] { view.OpenDeletePage(); });
  PageButton("CloseAccountPage", account.card, "CLOSE", ui::kGrey, -1380, [accountRoot] { SetShown(accountRoot, false); });

  auth.accountPage = account.root;
  return view;
}

// Builds one row with two buttons, account settings and e-mail verification, and gives both to the
// row's controller. Without switches the buttons still open their pages, only with no sound or
// vibration.
AccountSettingsButtonController* AddAccountSettingsRow(Transform& parent, const AccountPagesView& pages,
                                                       HapticAndSoundController* switches) {
  GameObject* row = engine::Ui::CreateElement(account_pages::kSettingsRow, &parent);
  ui::SetHeight(row, 110);
  ui::AddLine(row, 0);
  auto* chooser = row->AddComponent<AccountSettingsButtonController>();
  engine::Ref<HapticAndSoundController> feedback(switches);
  // Captures by reference because it is used only within this function. The listener it installs
  // outlives the call and therefore takes its own copies of feedback and open.
  auto button = [&](const char* name, const std::string& label, Color color, std::function<void()> open) {
    GameObject* go = engine::Ui::CreateElement(name, &row->transform());
    engine::Button* b = ui::AddButton(go, label, color, 40);
    b->onClick.AddListener([feedback, open = std::move(open)] {
      // The feedback comes before the page opens, and it is looked up at each tap because the
      // switches' controller may be gone by then.
      if (HapticAndSoundController* s = feedback.Get()) s->PerformSoundAndHaptic();
      open();
    });
    return go;
  };
  chooser->settingsButton = button(account_pages::kSettingsButton, "ACCOUNT SETTINGS", ui::kBlue, [pages] { pages.OpenAccountPage(); });
  chooser->verifyButton = button(account_pages::kVerifyButton, "VERIFY YOUR E-MAIL", ui::kGold, [pages] { pages.OpenVerifyPage(); });
  // Both buttons share the row, so only the settings button shows until the verify button is
  // switched on.
  chooser->verifyButton->SetActive(false);
  return chooser;
}

}  // namespace network

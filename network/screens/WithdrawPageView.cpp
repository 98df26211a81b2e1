/*
 * Creates the page's widgets in code and gives the controller references to the parts it later
 * shows, hides and fills. Small helpers make images, labels, buttons and inputs; larger ones
 * combine them into a payout method, a history row and the pending card. BuildWithdrawPage puts
 * these into one column, where the order of creation is the order on screen, and binds the buttons
 * to controller methods. History rows are not made here: the controller receives a function that
 * it calls for each record. Nothing is loaded while building.
 */
#include "network/screens/WithdrawPageView.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/screens/PendingWithdrawUIController.h"
#include "network/screens/PopupManager.h"
#include "network/screens/WithdrawHistoryItemUIController.h"
#include "network/screens/WithdrawUIController.h"
#include "network/screens/PackageUiParts.h"

namespace network {

namespace {
using ui::kInk;
using ui::kGreen;
using ui::kGold;
using engine::Color;
using engine::GameObject;
using engine::Vec2;

const Color kMuted{0.75f, 0.8f, 0.9f, 1};
const Color kSheet{0.08f, 0.1f, 0.18f, 1};
const Color kCard{0.15f, 0.18f, 0.29f, 1};
const Color kRed{0.86f, 0.3f, 0.3f, 1};
const Color kCoinbase{0.1f, 0.32f, 0.85f, 1};
const Color kPayPal{0.0f, 0.45f, 0.75f, 1};
const Color kChain{0.45f, 0.3f, 0.8f, 1};

// Gives an object a tinted, sliced background. The image is returned because callers go on to use
// it as a button's or input's target graphic, or to switch off its raycasts.
engine::Image* Fill(GameObject* go, Color color, const std::string& sprite = "Panel") {
  auto* image = go->AddComponent<engine::Image>();
  image->SetSprite(sprite);
  image->type = engine::ImageType::Sliced;
  image->color = color;
  return image;
}

engine::Text* Label(GameObject* go, const std::string& text, int size, engine::TextAnchor align = engine::TextAnchor::MiddleCenter,
                    engine::FontStyle style = engine::FontStyle::Normal, Color color = kInk) {
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = align;
  t->fontStyle = style;
  // Captions lie over buttons and inputs. With raycasts off they don't take the tap meant for the
  // graphic beneath them.
  t->raycastTarget = false;
  return t;
}

engine::Text* LabelAt(engine::Transform* parent, const std::string& name, Vec2 anchor, Vec2 at, Vec2 size,
                      const std::string& text, int fontSize, engine::TextAnchor align = engine::TextAnchor::MiddleLeft,
                      engine::FontStyle style = engine::FontStyle::Normal, Color color = kInk) {
  return Label(engine::Ui::CreateAnchored(name, parent, anchor, at, size), text, fontSize, align, style, color);
}

// One item of the page's column, of a fixed height.
GameObject* Item(const std::string& name, engine::Transform* column, float height) {
  GameObject* go = engine::Ui::CreateElement(name, column);
  go->AddComponent<engine::LayoutElement>()->preferredHeight = height;
  return go;
}

// The background and the Button share one object, and the caption is a stretched child. The label
// isn't returned: MakePendingCard, which changes captions later, finds it again below the button.
engine::Button* MakeButton(const std::string& name, engine::Transform* parent, Vec2 anchor, Vec2 at, Vec2 size,
                           const std::string& text, Color color, int fontSize = 44) {
  GameObject* go = engine::Ui::CreateAnchored(name, parent, anchor, at, size);
  auto* button = go->AddComponent<engine::Button>();
  button->targetGraphic = Fill(go, color, "RoundButton");
  Label(engine::Ui::CreateStretched("Label", &go->transform()), text, fontSize, engine::TextAnchor::MiddleCenter,
        engine::FontStyle::Bold);
  return button;
}

// Position and size are fixed to suit the expanded part of a method, which holds the input on the
// left and the request button on the right. The content type is set here, but the receiver's
// format is checked by the controller's Request.
engine::InputField* MakeInput(engine::Transform* parent, const std::string& placeholder, engine::InputField::ContentType type) {
  GameObject* go = engine::Ui::CreateAnchored("Input", parent, {0, 0.5f}, {330, 0}, {620, 110});
  auto* field = go->AddComponent<engine::InputField>();
  field->targetGraphic = Fill(go, Color{0.05f, 0.06f, 0.1f, 1});
  field->contentType = type;
  field->characterLimit = 120;
  engine::Transform* t = &go->transform();
  // The typed text and the placeholder use the same rectangle and font size, so the entry appears
  // where the hint stood.
  field->textComponent = LabelAt(t, "Text", {0.5f, 0.5f}, {0, 0}, {580, 100}, "", 38);
  field->placeholder = LabelAt(t, "Placeholder", {0.5f, 0.5f}, {0, 0}, {580, 100}, placeholder, 38,
                               engine::TextAnchor::MiddleLeft, engine::FontStyle::Normal, Color{0.5f, 0.55f, 0.65f, 1});
  return field;
}

// Plain pointers to what MakeMethod created. They own nothing and are read once, when
// BuildWithdrawPage hands the parts to the controller.
struct Method {
  GameObject* collapsed;
  GameObject* expanded;
  engine::Text* estimate;
  engine::InputField* input;
  engine::Button* request;
};

// The collapsed part shows the quote and opens the expanded part, which holds the receiver.
Method MakeMethod(engine::Transform* column, const std::string& name, const std::string& title, Color color,
                  const std::string& placeholder, engine::InputField::ContentType type) {
  Method m{};
  m.collapsed = Item(name + "Section", column, 150);
  Fill(m.collapsed, color);
  engine::Transform* c = &m.collapsed->transform();
  LabelAt(c, "Title", {0, 0.5f}, {200, 0}, {340, 100}, title, 50, engine::TextAnchor::MiddleLeft, engine::FontStyle::Bold);
  // Empty until the controller's ShowQuotes writes the estimate into it.
  m.estimate = LabelAt(c, "Estimate", {1, 0.5f}, {-330, 0}, {440, 100}, "", 44, engine::TextAnchor::MiddleRight,
                       engine::FontStyle::Bold);
  auto* open = MakeButton("Open", c, {1, 0.5f}, {-60, 0}, {90, 90}, "+", Color{1, 1, 1, 0.2f}, 56);
  // The expanded part is a sibling in the column, not a child of the collapsed one. Hiding the
  // collapsed part therefore doesn't hide it, and ClearSections has to turn off both.
  m.expanded = Item(name + "SectionExpanded", column, 140);
  Fill(m.expanded, kCard);
  engine::Transform* e = &m.expanded->transform();
  m.input = MakeInput(e, placeholder, type);
  m.request = MakeButton("Request", e, {1, 0.5f}, {-170, 0}, {300, 110}, "CASH OUT", kGreen);
  // The listener outlives m, so it captures a copy of this pointer and not a reference to the
  // local struct.
  GameObject* expanded = m.expanded;
  // One button opens and closes the part. It reads the current state at each tap, so it still
  // works after ClearSections has closed the part from outside.
  open->onClick.AddListener([expanded] { expanded->SetActive(!expanded->activeSelf()); });
  m.expanded->SetActive(false);
  return m;
}

// A badge placed relative to the centre of its parent. The warning uses three at -320, 0 and 320;
// with a width of 300 that leaves 20 units between neighbours.
GameObject* Marker(engine::Transform* parent, const std::string& name, Vec2 at, const std::string& text) {
  GameObject* go = engine::Ui::CreateAnchored(name, parent, {0.5f, 0.5f}, at, {300, 60});
  Fill(go, Color{0.45f, 0.2f, 0.2f, 1}, "RoundButton");
  Label(engine::Ui::CreateStretched("Label", &go->transform()), text, 32);
  return go;
}

// Builds an empty row: the texts are blank and the type and status markers are off until the
// controller calls Fill on the returned component.
WithdrawHistoryItemUIController* MakeHistoryRow(engine::Transform& list) {
  GameObject* row = engine::Ui::CreateElement("WithdrawRow", &list);
  row->AddComponent<engine::LayoutElement>()->preferredHeight = 120;
  Fill(row, kCard);
  auto* item = row->AddComponent<WithdrawHistoryItemUIController>();
  engine::Transform* r = &row->transform();
  // The three type markers share one place on the row, so only one may be active at a time. Fill
  // keeps to that by testing the same type string for each of them.
  auto typeMarker = [&](const char* name, const char* text, Color color) {
    GameObject* go = engine::Ui::CreateAnchored(name, r, {0, 0.5f}, {110, 0}, {180, 80});
    Fill(go, color, "RoundButton");
    Label(engine::Ui::CreateStretched("Label", &go->transform()), text, 30, engine::TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
    go->SetActive(false);
    return go;
  };
  item->typeCoinbase = typeMarker("TypeCoinbase", "Coinbase", kCoinbase);
  item->typePaypal = typeMarker("TypePaypal", "PayPal", kPayPal);
  item->typeBlockchain = typeMarker("TypeBlockchain", "Wallet", kChain);
  item->amountText = LabelAt(r, "Amount", {0, 0.5f}, {470, 18}, {500, 60}, "", 40, engine::TextAnchor::MiddleLeft,
                             engine::FontStyle::Bold);
  item->date = LabelAt(r, "Date", {0, 0.5f}, {470, -30}, {500, 44}, "", 30, engine::TextAnchor::MiddleLeft,
                       engine::FontStyle::Normal, kMuted);
  // Both status labels occupy the same spot, and Fill shows one or the other from the success
  // flag. The object is returned, not the text, because only its visibility changes later.
  auto status = [&](const char* name, const char* text, Color color) {
    engine::Text* t = LabelAt(r, name, {1, 0.5f}, {-270, 0}, {200, 60}, text, 34, engine::TextAnchor::MiddleRight,
                              engine::FontStyle::Bold, color);
    t->gameObject()->SetActive(false);
    return t->gameObject();
  };
  item->statusCompleted = status("StatusCompleted", "Completed", kGreen);
  item->statusFailed = status("StatusFailed", "Failed", kRed);
  // Bound to this row's own component, so each COPY button copies the record its row was filled
  // with.
  MakeButton("CopyTransaction", r, {1, 0.5f}, {-85, 0}, {130, 80}, "COPY", Color{0.3f, 0.35f, 0.5f, 1}, 30)
      ->onClick.AddPersistentCall(item, &WithdrawHistoryItemUIController::CopyTransactionId);
  return item;
}

// The card stretches over the section and stays active itself; the controller shows or hides it by
// toggling the section around it.
PendingWithdrawUIController* MakePendingCard(engine::Transform* section) {
  GameObject* card = engine::Ui::CreateStretched("PendingCard", section);
  auto* pending = card->AddComponent<PendingWithdrawUIController>();
  engine::Transform* c = &card->transform();
  // Each background covers the whole card and starts inactive, so the card has none until one is
  // activated. They are created before the texts, to lie behind them in the usual sibling drawing
  // order.
  auto gradient = [&](const char* name, Color color) {
    GameObject* go = engine::Ui::CreateStretched(name, c);
    Fill(go, color);
    go->SetActive(false);
    return go;
  };
  pending->gradientCoinbase = gradient("GradientCoinbase", kCoinbase);
  pending->gradientPayPal = gradient("GradientPayPal", kPayPal);
  pending->gradientBlockchain = gradient("GradientBlockchain", kChain);
  LabelAt(c, "Heading", {0, 1}, {260, -50}, {460, 60}, "Pending cash out", 36, engine::TextAnchor::MiddleLeft,
          engine::FontStyle::Normal, kMuted);
  pending->typeText = LabelAt(c, "Type", {0, 1}, {260, -120}, {460, 80}, "", 56, engine::TextAnchor::MiddleLeft,
                              engine::FontStyle::Bold);
  pending->amountText = LabelAt(c, "Amount", {1, 1}, {-240, -100}, {420, 80}, "", 56, engine::TextAnchor::MiddleRight,
                                engine::FontStyle::Bold, kGold);
  // The unit is fixed text, so the amount above it has to be given in points and not in the payout
  // currency.
  LabelAt(c, "AmountUnit", {1, 1}, {-240, -160}, {420, 50}, "Game Points", 32, engine::TextAnchor::MiddleRight,
          engine::FontStyle::Normal, kMuted);
  pending->dateText = LabelAt(c, "Date", {0, 1}, {260, -190}, {460, 50}, "", 32, engine::TextAnchor::MiddleLeft,
                              engine::FontStyle::Normal, kMuted);
  auto* receiver = MakeButton("CopyReceiver", c, {0, 0}, {250, 80}, {420, 100}, "", Color{1, 1, 1, 0.2f}, 38);
  // The button was made with an empty caption. Its label is the only Text created below it, so
  // this search finds the one to be written later; passing true includes inactive objects.
  pending->copyReceiverText = receiver->gameObject()->GetComponentInChildren<engine::Text>(true);
  receiver->onClick.AddPersistentCall(pending, &PendingWithdrawUIController::CopyReceiver);
  auto* transaction = MakeButton("CopyTransaction", c, {1, 0}, {-250, 80}, {420, 100}, "", Color{1, 1, 1, 0.2f}, 38);
  pending->copyTransactionText = transaction->gameObject()->GetComponentInChildren<engine::Text>(true);
  transaction->onClick.AddPersistentCall(pending, &PendingWithdrawUIController::CopyTransaction);
  // Kept apart from the caption so that the whole transaction button can be switched without
  // touching the receiver button.
  pending->transactionButton = transaction->gameObject();
  return pending;
}
}  // namespace

WithdrawPageView BuildWithdrawPage(engine::Transform& parent, PopupManager* popup) {
  WithdrawPageView view;
  view.holder = engine::Ui::CreateStretched("WithdrawPage", &parent);
  auto* w = view.holder->AddComponent<WithdrawUIController>();
  view.controller = w;
  w->popupManager = popup;

  view.page = engine::Ui::CreateStretched("CashOut", &view.holder->transform());
  // The controller opens and closes the page through this panel's Show and Hide, and IsOpen asks
  // it whether the page is shown.
  w->entireWithdrawPage = view.page->AddComponent<engine::AnimatedPanel>();
  Fill(view.page, kSheet, "White");  // takes every tap behind the page
  engine::Transform* p = &view.page->transform();
  LabelAt(p, "Title", {0.5f, 1}, {0, -110}, {800, 120}, "Cash Out", 76, engine::TextAnchor::MiddleCenter,
          engine::FontStyle::Bold);
  MakeButton("Close", p, {1, 1}, {-100, -110}, {130, 110}, "X", Color{0.38f, 0.42f, 0.5f, 1}, 56)
      ->onClick.AddPersistentCall(w, &WithdrawUIController::ClosePage);
  // The loader is a child of the page and not of the scrolled content. SetLoading hides that
  // content while the loader is on, which would hide the loader too if it were inside.
  w->loader = LabelAt(p, "Loader", {0.5f, 0.5f}, {0, 0}, {600, 120}, "Loading...", 56, engine::TextAnchor::MiddleCenter,
                      engine::FontStyle::Bold, kMuted)
                  ->gameObject();
  w->loader->SetActive(false);

  // The history has a row for every past cash-out: the content scrolls in its viewport.
  GameObject* viewport = engine::Ui::CreateAnchored("ContentViewport", p, {0.5f, 1}, {0, -1040}, {980, 1640});
  // Cuts off the part of the content that reaches beyond the viewport while it scrolls.
  viewport->AddComponent<engine::RectMask>();
  GameObject* content = engine::Ui::CreateElement("Content", &viewport->transform());
  engine::RectTransform& contentRect = engine::RectTransform::Require(*content);
  // The anchors span the viewport's top edge and the width delta is 0, so the content is as wide
  // as the viewport. With the pivot at the top, added height extends downwards. The height of 1640
  // equals the viewport's and is only a start: the size fitter below replaces it with the height
  // the column needs.
  contentRect.SetAnchors({0, 1}, {1, 1});
  contentRect.SetPivot({0.5f, 1});
  contentRect.SetSizeDelta({0, 1640});
  contentRect.SetAnchoredPosition({0, 0});
  content->AddComponent<engine::ContentSizeFitter>()->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  viewport->AddComponent<engine::ScrollView>()->content = &contentRect;
  // This is what SetLoading hides, so the title and the close button stay usable while a reply is
  // awaited.
  w->withdrawRootContentPanel = content;
  auto* column = content->AddComponent<engine::VerticalLayoutGroup>();
  column->spacing = 18;
  column->childControlWidth = true;
  // The column takes each item's height from its LayoutElement, and without forced expansion spare
  // height isn't shared out among the items. The methods' header with three collapsed methods
  // takes 90 + 3 * 150 + 3 * 18 = 594 units.
  column->childControlHeight = true;
  column->childForceExpandWidth = true;
  column->childForceExpandHeight = false;
  column->childAlignment = engine::TextAnchor::UpperCenter;
  engine::Transform* col = &content->transform();

  w->withdrawNotAvailable = Item("WithdrawNotAvailable", col, 200);
  Fill(w->withdrawNotAvailable.Get(), kCard);
  // The minimum is written out in this text, while ShowOptions tests kMinimumPoints. Change the
  // two together.
  Label(engine::Ui::CreateStretched("Label", &w->withdrawNotAvailable->transform()),
        "You need at least 20,000 Game Points to cash out. Keep playing to earn more!", 40);

  w->feesToHighWarning = Item("FeesTooHighWarning", col, 190);
  Fill(w->feesToHighWarning.Get(), Color{0.35f, 0.22f, 0.12f, 1});
  engine::Transform* warn = &w->feesToHighWarning->transform();
  LabelAt(warn, "Label", {0.5f, 1}, {0, -55}, {940, 90}, "Some methods are closed for now: their fees are too high.", 36,
          engine::TextAnchor::MiddleCenter);
  // The markers sit inside the warning, so they can be seen only while it is shown. ShowQuotes
  // sets the warning and each marker from the same quotes.
  w->feesToHigh_Coinbase = Marker(warn, "ClosedCoinbase", {-320, -45}, "Coinbase closed");
  w->feesToHigh_PayPal = Marker(warn, "ClosedPayPal", {0, -45}, "PayPal closed");
  w->feesToHigh_Blockchain = Marker(warn, "ClosedBlockchain", {320, -45}, "Wallet closed");

  w->withdrawHeader = Item("WithdrawHeader", col, 90);
  Label(w->withdrawHeader.Get(), "Cash out your whole balance to:", 42, engine::TextAnchor::MiddleLeft, engine::FontStyle::Bold);

  // The calls add to the column as they run, so each expanded part lands directly below its
  // collapsed one. Moving a call moves the method on the page.
  Method coinbase = MakeMethod(col, "Coinbase", "Coinbase", kCoinbase, "Coinbase e-mail", engine::InputField::ContentType::EmailAddress);
  Method paypal = MakeMethod(col, "PayPal", "PayPal", kPayPal, "PayPal e-mail", engine::InputField::ContentType::EmailAddress);
  Method chain = MakeMethod(col, "Blockchain", "Wallet", kChain, "0x... wallet address", engine::InputField::ContentType::Standard);
  w->coinbaseSection = coinbase.collapsed;
  w->coinbaseSectionExpanded = coinbase.expanded;
  w->coinbaseEstimate = coinbase.estimate;
  w->coinbaseEmail = coinbase.input;
  coinbase.request->onClick.AddPersistentCall(w, &WithdrawUIController::RequestCoinbaseWithdraw);
  w->paypalSection = paypal.collapsed;
  w->paypalSectionExpanded = paypal.expanded;
  w->paypalEstimate = paypal.estimate;
  w->paypalEmail = paypal.input;
  paypal.request->onClick.AddPersistentCall(w, &WithdrawUIController::RequestPayPalWithdraw);
  w->blockchainSection = chain.collapsed;
  w->blockchainSectionExpanded = chain.expanded;
  w->blockchainWallet = chain.input;
  chain.request->onClick.AddPersistentCall(w, &WithdrawUIController::RequestBlockchainWithdraw);
  // The wallet's two quotes share the estimate's place; the slider picks the currency.
  engine::Text* eth = chain.estimate;
  w->blockchainETHEstimate = eth;
  // For ETH the estimate and its block are the same label. The block's active state is more than
  // display: RequestBlockchainWithdraw reads it to choose between ETH and USDT.
  w->blockchainETHEstimateBlock = eth->gameObject();
  engine::Transform* chainRow = &chain.collapsed->transform();
  // Repeats the anchor, offset and size that MakeMethod gives the estimate. If one changes, the
  // other must follow, or the quote jumps when the currency is switched.
  w->blockchainUSDTEstimate = LabelAt(chainRow, "UsdtEstimate", {1, 0.5f}, {-330, 0}, {440, 100}, "", 44,
                                      engine::TextAnchor::MiddleRight, engine::FontStyle::Bold);
  w->blockchainUSDTEstimateBlock = w->blockchainUSDTEstimate->gameObject();
  // ETH is the currency shown first, which agrees with toggleEthUsdt treating 0 as ETH.
  w->blockchainUSDTEstimateBlock->SetActive(false);
  GameObject* sliderObject = engine::Ui::CreateAnchored("EthUsdt", chainRow, {0, 0.5f}, {470, 0}, {120, 50});
  Fill(sliderObject, Color{0.05f, 0.06f, 0.1f, 1}, "RoundButton");
  GameObject* knob = engine::Ui::CreateStretched("Fill", &sliderObject->transform());
  // Lets taps on the filled part through to the slider object behind it.
  Fill(knob, kGold, "RoundButton")->raycastTarget = false;
  auto* slider = sliderObject->AddComponent<engine::Slider>();
  // Whole numbers from 0 to 1 leave just two positions, which makes the slider a switch: 0 for ETH
  // and 1 for USDT.
  slider->minValue = 0;
  slider->maxValue = 1;
  slider->wholeNumbers = true;
  slider->fillRect = &engine::RectTransform::Require(*knob);
  // The controller is captured as a plain pointer. The slider lies below the holder that carries
  // the controller, so both belong to one hierarchy.
  slider->onValueChanged.AddListener([w](float v) { w->toggleEthUsdt(v); });
  w->ethToUsdtSlider = slider;

  w->pendingSection = Item("PendingSection", col, 420);
  w->pendingWithdrawUIController = MakePendingCard(&w->pendingSection->transform());

  w->historySectionHeader = Item("HistoryHeader", col, 80);
  Label(w->historySectionHeader.Get(), "History", 46, engine::TextAnchor::MiddleLeft, engine::FontStyle::Bold);
  w->historyNoWithdraws = Item("HistoryEmpty", col, 80);
  Label(w->historyNoWithdraws.Get(), "No cash outs yet.", 38, engine::TextAnchor::MiddleLeft, engine::FontStyle::Normal, kMuted);
  GameObject* list = engine::Ui::CreateElement("HistoryList", col);
  auto* rows = list->AddComponent<engine::VerticalLayoutGroup>();
  rows->spacing = 12;
  rows->childControlWidth = true;
  rows->childControlHeight = true;
  rows->childForceExpandWidth = true;
  rows->childForceExpandHeight = false;
  // The list's height follows its rows: three rows need 3 * 120 + 2 * 12 = 384 units.
  list->AddComponent<engine::ContentSizeFitter>()->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  w->withdrawItemListRoot = list;
  // The parameter hides the outer parent: a row goes under the transform the controller passes,
  // which is the history list. The function captures nothing, so it doesn't depend on this call's
  // locals.
  w->withdrawHistoryDataTemplate = [](engine::Transform& parent) { return MakeHistoryRow(parent); };

  // The expanded parts are missing from this list because MakeMethod has already closed them. The
  // history header stays on until LoadHistory hides it. Each reference was assigned above, which
  // is why it is used without a null test.
  for (auto* go : {&w->withdrawNotAvailable, &w->feesToHighWarning, &w->withdrawHeader, &w->coinbaseSection,
                   &w->paypalSection, &w->blockchainSection, &w->pendingSection, &w->historyNoWithdraws})
    (*go)->SetActive(false);
  view.page->SetActive(false);
  return view;
}

}  // namespace network

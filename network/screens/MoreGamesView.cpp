/*
 * Builds the objects of the more-games page and the bonus pop-in in code and wires them to their
 * controllers. BuildMoreGamesView puts both controllers on an active holder, hangs the hidden page
 * and the hidden pop-in under it, and fills the controllers' Refs, which their later event
 * handlers read. The two tile builders are handed over as factories and run when a list arrives,
 * not during the build. The page is also remembered in the run's state, through which the static
 * Open, Close and IsOpen reach it without a view at hand.
 */
#include "network/screens/MoreGamesView.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/RunState.h"
#include "engine/ui/AnimatedPanel.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "network/screens/GameItemController.h"
#include "network/screens/MoreGamesBonusController.h"
#include "network/screens/MoreGamesBonusUIController.h"
#include "network/screens/MoreGamesUIController.h"
#include "network/screens/PopupManager.h"
#include "network/screens/PackageUiParts.h"

namespace network {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {
using ui::kInk;
using ui::kCard;
using ui::kDim;
using ui::kGreen;
using ui::kGrey;
using ui::kGold;
const Color kRow{0.2f, 0.23f, 0.35f, 1};
const Color kIconWait{0.3f, 0.33f, 0.45f, 1};

// Lets the static calls find the page. It is a Ref and not a plain pointer, so a destroyed page
// reads as null.
struct MoreGamesPageRun {
  engine::Ref<GameObject> page;
};

GameObject* Element(const std::string& name, engine::Transform* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  return engine::Ui::CreateAnchored(name, parent, anchor, position, size);
}
GameObject* Stretched(const std::string& name, engine::Transform* parent) { return engine::Ui::CreateStretched(name, parent); }

engine::Image* AddImage(GameObject* go, const std::string& sprite, Color color, bool sliced = false) {
  auto* image = go->AddComponent<engine::Image>();
  image->SetSprite(sprite);
  image->color = color;
  // A sliced sprite keeps its corners undistorted when stretched, which cards and buttons of many
  // sizes need.
  if (sliced) image->type = engine::ImageType::Sliced;
  return image;
}

engine::Text* AddText(GameObject* go, const std::string& text, int size, engine::FontStyle style,
                      engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = kInk;
  t->alignment = alignment;
  t->fontStyle = style;
  // Labels lie over buttons; taking no raycasts, they let the tap through to the button beneath.
  t->raycastTarget = false;
  return t;
}

engine::Button* AddButton(GameObject* go, Color color) {
  auto* button = go->AddComponent<engine::Button>();
  // The button tints or changes this image, which also receives its taps, so it keeps its raycast
  // target.
  button->targetGraphic = AddImage(go, "RoundButton", color, true);
  return button;
}

// The icon's place: a plain square until the downloaded picture replaces its sprite.
engine::Image* IconImage(GameObject* go) {
  engine::Image* image = AddImage(go, "RoundButton", kIconWait);
  image->raycastTarget = false;
  // Downloaded pictures need not be square; this keeps their proportions inside the icon's place.
  image->preserveAspect = true;
  return image;
}

// Starts hidden; MoreGamesBonusUIController::Mark switches it through the tile. The label scales
// with the mark: size 70 gives a font of 28, and size 48 gives 19.2, cut to 19.
GameObject* CheckMark(engine::Transform* parent, Vec2 anchor, Vec2 position, float size) {
  GameObject* check = Element("CheckIcon", parent, anchor, position, {size, size});
  AddImage(check, "RoundButton", kGreen)->raycastTarget = false;
  AddText(Stretched("Mark", &check->transform()), "OK", static_cast<int>(size * 0.4f), engine::FontStyle::Bold);
  check->SetActive(false);
  return check;
}

// A bonus panel: the remaining-bonus text, a row of bonus tiles, the could-not-load text, and
// (for the pop-in) its two buttons.
MoreGamesBonusUIController* BonusPanel(GameObject* panel, bool withButtons) {
  auto* ui = panel->AddComponent<MoreGamesBonusUIController>();
  engine::Transform* p = &panel->transform();
  AddImage(panel, "Panel", kRow, true);
  AddText(Element("Title", p, {0.5f, 1}, {0, -45}, {860, 70}), "Connect our games: +1000 Game Points each", 38,
          engine::FontStyle::Bold);
  // The games panel and the could-not-load panel share one place, and SetupMenu shows one of them
  // and hides the other.
  ui->gamesPanel = Element("GamesPanel", p, {0.5f, 1}, {0, -190}, {880, 210});
  ui->gameListRoot = Stretched("GameListRoot", &ui->gamesPanel->transform());
  auto* row = ui::AddLine(ui->gameListRoot.Get(), 14);
  // Tiles keep their preferred width of 160 and stand centred, where forced expansion would spread
  // a few of them over the whole row. Five take 800 of the panel's 880 before gaps.
  row->childForceExpandWidth = false;
  row->childAlignment = engine::TextAnchor::MiddleCenter;
  // SetupMenu calls this once per listed game, with the list root as parent.
  ui->gameItemTemplate = &BuildGameBonusTile;
  // Left blank here; SetupMenu and RefreshConnectedGames write the text from the number of
  // connected games.
  ui->remainingGamesToClaimText =
      AddText(Element("RemainingText", p, {0.5f, 1}, {0, -330}, {860, 60}), "", 36, engine::FontStyle::Normal);
  ui->couldNotLoadPanel = Element("CouldNotLoadPanel", p, {0.5f, 1}, {0, -190}, {860, 200});
  AddText(ui->couldNotLoadPanel.Get(), "The games could not be loaded. Please try again later.", 38, engine::FontStyle::Normal);
  ui->couldNotLoadPanel->SetActive(false);
  // Without buttons the Ref stays unset, and SetupMenu checks it before use.
  if (withButtons) ui->buttonsPanel = Element("ButtonsPanel", p, {0.5f, 0}, {0, 80}, {860, 120});
  return ui;
}

GameObject* LabelledButton(const std::string& name, engine::Transform* parent, Vec2 anchor, Vec2 position, Vec2 size,
                           const std::string& label, Color color) {
  GameObject* go = Element(name, parent, anchor, position, size);
  AddButton(go, color);
  AddText(Stretched("Label", &go->transform()), label, 44, engine::FontStyle::Bold);
  return go;
}
}  // namespace

// A row of the page's list. The whole row is the button, and "PLAY" is plain text on it. The
// caller fills in the game with SetForItem; until then title and icon are blank.
GameItemController* BuildGameRowTile(engine::Transform& parent) {
  GameObject* go = engine::Ui::CreateElement("GameTile", &parent);
  auto* layout = go->AddComponent<engine::LayoutElement>();
  // The column takes the row's height from here; the width is the column's to decide.
  layout->preferredHeight = 150;
  auto* tile = go->AddComponent<GameItemController>();
  AddButton(go, kRow)->onClick.AddPersistentCall(tile, &GameItemController::SendToStore);
  engine::Transform* t = &go->transform();
  tile->image = IconImage(Element("Icon", t, {0, 0.5f}, {85, 0}, {120, 120}));
  tile->title = AddText(Element("Title", t, {0, 0.5f}, {460, 0}, {560, 100}), "", 46, engine::FontStyle::Bold,
                        engine::TextAnchor::MiddleLeft);
  AddText(Element("Play", t, {1, 0.5f}, {-110, 0}, {180, 90}), "PLAY", 40, engine::FontStyle::Bold);
  tile->checkIcon = CheckMark(t, {1, 0.5f}, {-250, 0}, 70);
  return tile;
}

// The narrow form of the tile for the bonus row: icon above, title below, check mark in the
// corner. It has the same controller and tap handling as the page's row, so marking and store
// links work alike on both.
GameItemController* BuildGameBonusTile(engine::Transform& parent) {
  GameObject* go = engine::Ui::CreateElement("BonusTile", &parent);
  auto* layout = go->AddComponent<engine::LayoutElement>();
  // The row lays tiles out side by side, so here the width is given and the height is left to the
  // row.
  layout->preferredWidth = 160;
  auto* tile = go->AddComponent<GameItemController>();
  AddButton(go, kCard)->onClick.AddPersistentCall(tile, &GameItemController::SendToStore);
  engine::Transform* t = &go->transform();
  tile->image = IconImage(Element("Icon", t, {0.5f, 1}, {0, -70}, {120, 120}));
  tile->title = AddText(Element("Title", t, {0.5f, 0}, {0, 30}, {160, 50}), "", 26, engine::FontStyle::Bold);
  tile->checkIcon = CheckMark(t, {1, 1}, {-22, -22}, 48);
  return tile;
}

// Call it once the canvas exists. The objects belong to the hierarchy under canvas, and the
// returned view merely points into it. Building again makes a second holder, and Open and Close
// then act on the newer page.
MoreGamesView BuildMoreGamesView(engine::Transform& canvas, PopupManager* popup) {
  MoreGamesView view;
  view.holder = Stretched("MoreGames", &canvas);
  // The holder takes no taps: only its page and pop-in do, while shown.
  view.list = view.holder->AddComponent<MoreGamesUIController>();
  // Both controllers sit on the holder, which stays active, and not on the page or pop-in, which
  // start hidden: the list can load and sign-ins can be handled before the page is first opened.
  view.bonus = view.holder->AddComponent<MoreGamesBonusController>();

  // The page.
  view.page = Stretched("MoreGamesPage", &view.holder->transform());
  // Made before the card, so it lies behind it and darkens what is under the page.
  AddImage(Stretched("Dim", &view.page->transform()), "White", kDim);
  GameObject* card = Element("Card", &view.page->transform(), {0.5f, 0.5f}, {0, 0}, {980, 1780});
  AddImage(card, "Panel", kCard, true);
  engine::Transform* c = &card->transform();
  AddText(Element("Title", c, {0.5f, 1}, {0, -70}, {900, 100}), "MORE GAMES", 64, engine::FontStyle::Bold);

  MoreGamesUIController& list = *view.list;
  list.featuredGameEntry = Element("FeaturedGame", c, {0.5f, 1}, {0, -270}, {900, 260});
  {
    engine::Transform* f = &list.featuredGameEntry->transform();
    // The call goes to the list controller, which does nothing while there is no featured item, so
    // an early tap is harmless.
    AddButton(list.featuredGameEntry.Get(), Color{0.32f, 0.26f, 0.12f, 1})
        ->onClick.AddPersistentCall(view.list, &MoreGamesUIController::SendToFeaturedGameStore);
    list.featuredGameIcon = IconImage(Element("FeaturedIcon", f, {0, 0.5f}, {140, 0}, {210, 210}));
    AddText(Element("FeaturedLabel", f, {0, 0.5f}, {560, 40}, {560, 80}), "FEATURED", 40, engine::FontStyle::Bold,
            engine::TextAnchor::MiddleLeft)
        ->color = kGold;
    list.featuredGameTitle = AddText(Element("FeaturedTitle", f, {0, 0.5f}, {560, -40}, {560, 90}), "", 52,
                                     engine::FontStyle::Bold, engine::TextAnchor::MiddleLeft);
    // Hidden until there is a game to feature. ShowList hands this entry to ShowIcon along with
    // the icon, and with no featured game leaves it untouched.
    list.featuredGameEntry->SetActive(false);
  }
  // The network may list more games than the page shows at once: the list scrolls.
  list.gameListObject = Element("GameList", c, {0.5f, 1}, {0, -740}, {900, 640});
  // Cuts off rows that scroll beyond the 640-high window; four rows of 150 already fill 600 of it
  // before gaps.
  list.gameListObject->AddComponent<engine::RectMask>();
  list.gameListRoot = engine::Ui::CreateElement("GameListRoot", &list.gameListObject->transform());
  {
    engine::RectTransform& rows = engine::RectTransform::Require(*list.gameListRoot.Get());
    // Anchored along the top edge with the pivot there too, the content keeps the window's width
    // and grows downwards as rows are added. The height of 640 is a starting value that the fitter
    // replaces with the rows' preferred height.
    rows.SetAnchors({0, 1}, {1, 1});
    rows.SetPivot({0.5f, 1});
    rows.SetSizeDelta({0, 640});
    rows.SetAnchoredPosition({0, 0});
    list.gameListRoot->AddComponent<engine::ContentSizeFitter>()->verticalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;
    // The scroll view sits on the masked window and moves the rows inside it, so window and
    // content must stay separate objects.
    list.gameListObject->AddComponent<engine::ScrollView>()->content = &rows;
  }
  ui::AddColumn(list.gameListRoot.Get(), 14)->childAlignment = engine::TextAnchor::UpperCenter;
  list.gameItemTemplate = &BuildGameRowTile;
  // Begins at the same height of the card as the list, since ShowList shows one or the other.
  list.couldNotLoadObject = Element("CouldNotLoad", c, {0.5f, 1}, {0, -740}, {900, 300});
  AddText(list.couldNotLoadObject.Get(), "The games could not be loaded. Please try again later.", 44,
          engine::FontStyle::Normal);
  list.couldNotLoadObject->SetActive(false);

  // The bonus panel of the page (the menu's bonus entry), shown for a signed-in player.
  GameObject* menuPanel = Element("MoreGamesBonusPanel", c, {0.5f, 0}, {0, 420}, {920, 380});
  view.menuPanel = BonusPanel(menuPanel, false);
  // MoreGamesBonusController::Initialize turns it on once the panel is filled, and UnInit turns it
  // off at sign-out.
  menuPanel->SetActive(false);

  GameObject* close = LabelledButton("CloseButton", c, {0.5f, 0}, {0, 120}, {420, 130}, "CLOSE", kGrey);
  // Close is static and finds the page through the run's state, so the listener captures nothing
  // that could outlive the view.
  close->GetComponent<engine::Button>()->onClick.AddListener([] { MoreGamesView::Close(); });
  view.page->SetActive(false);

  // The pop-in.
  view.popIn = Stretched("MoreGamesBonusPopIn", &view.holder->transform());
  // The panel sits on the pop-in's root, so showing or hiding it takes the dimmed backdrop and the
  // card together.
  auto* popInPanel = view.popIn->AddComponent<engine::AnimatedPanel>();
  AddImage(Stretched("Dim", &view.popIn->transform()), "White", kDim);
  GameObject* popCard = Element("PopInCard", &view.popIn->transform(), {0.5f, 0.5f}, {0, 0}, {960, 560});
  // The card alone asks for buttons, so buttonsPanel is set here and can be used on the next line.
  view.popInPanel = BonusPanel(popCard, true);
  engine::Transform* buttons = &view.popInPanel->buttonsPanel->transform();
  // CLOSE hides the pop-in for now; the button beside it also records that it should not come
  // back.
  LabelledButton("CloseBonusPopIn", buttons, {0.5f, 0.5f}, {-220, 0}, {400, 110}, "CLOSE", kGrey)
      ->GetComponent<engine::Button>()
      ->onClick.AddPersistentCall(view.bonus, &MoreGamesBonusController::CloseBonusPopIn);
  LabelledButton("DontShowAgain", buttons, {0.5f, 0.5f}, {220, 0}, {400, 110}, "DON'T SHOW AGAIN", kGrey)
      ->GetComponent<engine::Button>()
      ->onClick.AddPersistentCall(view.bonus, &MoreGamesBonusController::CloseBonusPopInAndDontShowAgain);
  view.popIn->SetActive(false);

  MoreGamesBonusController& bonus = *view.bonus;
  // Hands the controller what Initialize, UnInit and ShowPopInMenu work on. They check each Ref
  // before use, so one that is not set here, such as MoreGamesMenuItem, is passed over.
  bonus.moreGamesBonusDisplayMenu = view.menuPanel;
  bonus.moreGamesBonusDisplayPopIn = view.popInPanel;
  bonus.popinAnimationManager = popInPanel;
  bonus.moreGamesBonusDisplayMenuPanel = menuPanel;
  bonus.popupManager = popup;

  engine::RunState<MoreGamesPageRun>().page = view.page;
  return view;
}

void MoreGamesView::Open() {
  // FindRunState gives null when no view has been built in this run; Open then does nothing.
  // Opening only activates the page: the list was loaded by its controller on the holder.
  if (auto* run = engine::FindRunState<MoreGamesPageRun>())
    if (GameObject* page = run->page.Get()) page->SetActive(true);
}

void MoreGamesView::Close() {
  if (auto* run = engine::FindRunState<MoreGamesPageRun>())
    if (GameObject* page = run->page.Get()) page->SetActive(false);
}

// False before a view is built and after the page is destroyed. It reads the page's own switch,
// not whether the objects above it are active.
bool MoreGamesView::IsOpen() {
  auto* run = engine::FindRunState<MoreGamesPageRun>();
  GameObject* page = run ? run->page.Get() : nullptr;
  return page && page->activeSelf();
}

}  // namespace network

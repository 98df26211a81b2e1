/*
 * Builds the level's whole interface in code and returns pointers to its canvas, joystick and
 * windows. Small helpers create positioned elements, images, texts and buttons; BuildLevelCanvas
 * combines them into one root per window and fills each window component's references. It only
 * assembles: it never calls a window's Setup, so behaviour starts when the windows are set up
 * elsewhere. Starting values such as zero alpha, zero scale or inactive objects are what the
 * windows' animations and handlers later change.
 */
#include "game/screens/LevelCanvas.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "game/input/JoystickVirtual.h"
#include "game/installer/LevelAdapters.h"
#include "game/level/coins/ButtonUpgrade.h"
#include "game/screens/ExitWindow.h"
#include "game/screens/FailWindow.h"
#include "game/screens/GameCompleteWindow.h"
#include "game/screens/GameLoopWindow.h"
#include "game/screens/LobbyWindow.h"
#include "game/screens/ProgressBar.h"
#include "game/screens/ScreenSounds.h"
#include "game/screens/TutorialWindow.h"
#include "game/settings/GameSettingsSlingshot.h"
#include "game/settings/SettingsContent.h"
#include "game/settings/SettingsWindow.h"
#include "game/settings/Toggle.h"
#include "game/skins/ButtonSkin.h"
#include "game/skins/ShopWindow.h"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {
// White serves as the default text colour and as the colour of pictures that should not be tinted,
// such as the coin and the skins.
const Color kInk{1, 1, 1, 1};
const Color kGold{1.0f, 0.78f, 0.2f, 1};
const Color kGreen{0.24f, 0.75f, 0.35f, 1};
const Color kBlue{0.2f, 0.55f, 0.95f, 1};
const Color kRed{0.9f, 0.3f, 0.3f, 1};
const Color kGrey{0.35f, 0.38f, 0.45f, 1};
// Partly transparent, so the level stays faintly visible behind a window.
const Color kDim{0.05f, 0.06f, 0.1f, 0.78f};
const Color kCard{0.16f, 0.18f, 0.26f, 0.96f};

// The anchor is a fraction of the parent, from {0, 0} at the bottom left to {1, 1} at the top
// right, and position is the offset from that point. Anchored to the top edge, things therefore
// need a negative y to come into view.
GameObject* Element(const std::string& name, engine::Transform* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  return engine::Ui::CreateAnchored(name, parent, anchor, position, size);
}
GameObject* Stretched(const std::string& name, engine::Transform* parent) { return engine::Ui::CreateStretched(name, parent); }

// The sprite name may be empty, for images whose picture is set later.
engine::Image* AddImage(GameObject* go, const std::string& sprite, Color color) {
  auto* image = go->AddComponent<engine::Image>();
  image->SetSprite(sprite);
  image->color = color;
  return image;
}

engine::Text* AddText(GameObject* go, const std::string& text, int size, Color color = kInk,
                      engine::TextAnchor align = engine::TextAnchor::MiddleCenter) {
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = align;
  t->fontStyle = engine::FontStyle::Bold;
  // Text never catches touches, so a caption lying over a button leaves the press to the button.
  t->raycastTarget = false;
  return t;
}

engine::Text* Label(const std::string& name, engine::Transform* parent, const std::string& text, int size,
                    Vec2 anchor, Vec2 position, Vec2 box, Color color = kInk) {
  return AddText(Element(name, parent, anchor, position, box), text, size, color);
}

// The background image and the button share one object, and the caption is a stretched child, so
// it follows the button's size. The caller stores the result in the window, which attaches the
// action.
engine::Button* MakeButton(const std::string& name, engine::Transform* parent, const std::string& label,
                           const LevelCanvasArt& art, Color color, Vec2 anchor, Vec2 position, Vec2 size,
                           int fontSize = 56) {
  GameObject* go = Element(name, parent, anchor, position, size);
  auto* image = AddImage(go, art.button, color);
  // Slicing keeps the sprite's borders unstretched, so one picture serves buttons of any size.
  image->type = engine::ImageType::Sliced;
  auto* button = go->AddComponent<engine::Button>();
  button->targetGraphic = image;
  GameObject* text = Stretched("Label", &go->transform());
  AddText(text, label, fontSize);
  return button;
}

// Always centred in its parent; only the size and colour vary.
engine::Image* Panel(const std::string& name, engine::Transform* parent, const LevelCanvasArt& art, Vec2 size,
                     Color color = kCard) {
  auto* image = AddImage(Element(name, parent, {0.5f, 0.5f}, {0, 0}, size), art.panel, color);
  image->type = engine::ImageType::Sliced;
  return image;
}

// The dark background is the bar's own object and the green line is its child. The ProgressBar
// component is given just the line, and the fill starts at zero so the bar is empty before the
// first value.
ProgressBar* MakeProgressBar(const std::string& name, engine::Transform* parent, Vec2 anchor, Vec2 position,
                             Vec2 size) {
  GameObject* go = Element(name, parent, anchor, position, size);
  AddImage(go, "White", Color{0.1f, 0.1f, 0.15f, 0.8f});
  GameObject* fill = Stretched("Fill", &go->transform());
  auto* line = AddImage(fill, "White", kGreen);
  line->type = engine::ImageType::Filled;
  line->fillMethod = engine::FillMethod::Horizontal;
  line->SetFillAmount(0);
  line->raycastTarget = false;
  auto* bar = go->AddComponent<ProgressBar>();
  bar->_progressLine = line;
  return bar;
}

// A coin icon with its count beside it, top right.
engine::Text* CoinCounter(engine::Transform* parent, const LevelCanvasArt& art, GameObject** icon) {
  GameObject* box = Element("Coins", parent, {1, 1}, {-200, -90}, {320, 100});
  GameObject* coin = Element("CoinIcon", &box->transform(), {0, 0.5f}, {50, 0}, {84, 84});
  AddImage(coin, art.coin, kInk)->raycastTarget = false;
  // The icon is optional output: the lobby passes null, while the HUD asks for it to attach a
  // component.
  if (icon) *icon = coin;
  // Left alignment keeps the first digit beside the coin as the number gets longer.
  return AddText(Element("CoinsText", &box->transform(), {0, 0.5f}, {190, 0}, {200, 90}), "0", 60, kGold,
                 engine::TextAnchor::MiddleLeft);
}

// Plain pointers into one card for FillResult to pass on; the scene's objects own what they point
// to.
struct SkinCard {
  GameObject* card;
  engine::Image* back;
  engine::Image* silhouette;
  engine::Image* main;
};

// The silhouette and the main picture have the same centre and size, so the vertically filled
// picture covers its own shadow as the fill grows. Change both sizes together. Their sprite names
// start empty because the skin is not known yet.
SkinCard MakeSkinCard(engine::Transform* parent, const LevelCanvasArt& art, Vec2 position) {
  SkinCard c{};
  c.card = Element("SkinCard", parent, {0.5f, 0.5f}, position, {420, 420});
  c.back = AddImage(c.card, art.panel, kGrey);
  c.back->type = engine::ImageType::Sliced;
  c.silhouette = AddImage(Element("Silhouette", &c.card->transform(), {0.5f, 0.5f}, {0, 0}, {340, 340}), "",
                          Color{0, 0, 0, 0.55f});
  c.main = AddImage(Element("Main", &c.card->transform(), {0.5f, 0.5f}, {0, 0}, {340, 340}), "", kInk);
  c.main->type = engine::ImageType::Filled;
  c.main->fillMethod = engine::FillMethod::Vertical;
  // Hidden until the result window has a skin to show.
  c.card->SetActive(false);
  return c;
}

// Creates what the fail and complete screens share and stores it in the base window's fields. Only
// the two captions differ between the screens.
void FillResult(ResultWindow* w, engine::Transform* root, const LevelCanvasArt& art, const std::string& first,
                const std::string& second) {
  SkinCard card = MakeSkinCard(root, art, {0, 60});
  w->_slingshot = card.card;
  w->_back = card.back;
  w->_silhouetteImage = card.silhouette;
  w->_mainImage = card.main;
  // Added in skin order, so position i in the list belongs to skin i.
  for (int i = 0; i < Skins::kCount; ++i) w->_setsImage.push_back(art.skins[static_cast<size_t>(i)]);
  w->_openNewSkin = art.newSkin;
  w->_firstButton = MakeButton("FirstButton", root, first, art, kGold, {0.5f, 0}, {0, 420}, {640, 170});
  // It has the same place and size as the first button and starts inactive, so the two never
  // overlap on screen at the start and one can take the other's place.
  engine::Button* secondButton = MakeButton("SecondButton", root, second, art, kGreen, {0.5f, 0}, {0, 420}, {640, 170});
  w->_secondButton = secondButton;
  secondButton->gameObject()->SetActive(false);
  // With centred pivots the panel covers 585 to 695 above the bottom edge and the buttons end at
  // 505, which leaves 80 units free.
  GameObject* points = Element("CoinsPanel", root, {0.5f, 0}, {0, 640}, {520, 110});
  AddImage(points, art.panel, kBlue)->type = engine::ImageType::Sliced;
  w->CoinsText = AddText(Stretched("CoinsText", &points->transform()), "+0", 56);
  w->CoinsPanel = points;
  points->SetActive(false);
}

GameObject* WindowRoot(const std::string& name, engine::Transform* canvas) { return Stretched(name, canvas); }

template <typename W>
W* AddWindow(GameObject* root) {
  return root->AddComponent<W>();
}
}  // namespace

// Sprite names follow the skin's number: skin 2 gets SkinSilhouette2, SkinMain2 and ShopSkin2. A
// picture stored under another name would not be found by these.
LevelCanvasArt LevelCanvasArt::Default() {
  LevelCanvasArt art;
  for (int i = 0; i < Skins::kCount; ++i) {
    auto n = std::to_string(i);
    art.skins[static_cast<size_t>(i)] = {"SkinSilhouette" + n, "SkinMain" + n};
    art.shop[static_cast<size_t>(i)] = "ShopSkin" + n;
  }
  // The clips are registered first because the lookups below go by name.
  ScreenSounds::RegisterAll();
  art.click = engine::AudioClips::Find(ScreenSounds::kClick);
  art.close = engine::AudioClips::Find(ScreenSounds::kClose);
  art.newSkin = engine::AudioClips::Find(ScreenSounds::kNewSkin);
  return art;
}

// With a parent, the canvas is made beneath it and belongs to that object; with null, a separate
// canvas is created. The art is only read during the build, and names and clips are copied or
// passed from it into the components.
LevelCanvas BuildLevelCanvas(const LevelCanvasArt& art, engine::Transform* parent) {
  LevelCanvas out;
  GameObject* canvasObject = parent ? engine::Ui::CreateElement("MainCanvas", parent) : nullptr;
  out.canvas = canvasObject ? canvasObject->AddComponent<engine::Canvas>() : engine::Ui::CreateCanvas("MainCanvas");
  engine::Transform* c = &out.canvas->transform();

  // The stick lives under the canvas, beneath every window.
  {
    // Neither the ring nor the knob catches touches, so they do not block what lies under them.
    GameObject* stick = Element("Joystick", c, {0.5f, 0.5f}, {0, -400}, {260, 260});
    AddImage(stick, art.stickCircle, Color{1, 1, 1, 0.5f})->raycastTarget = false;
    AddImage(Element("Knob", &stick->transform(), {0.5f, 0.5f}, {0, 0}, {120, 120}), art.stickKnob, kInk)
        ->raycastTarget = false;
    out.joystick = stick->AddComponent<JoystickVirtual>();
    // A comfortable thumb's reach: 250 pixels of drag give the slingshot's widest aim.
    out.joystick->_limitOffsetStickImage = 250;
    out.joystick->_sensitivity = 0.03f;
  }

  // Lobby.
  {
    // Each block follows the same steps: make a stretched root, add the window component, then
    // create the children and store them in its fields.
    GameObject* root = WindowRoot("Lobby", c);
    auto* w = out.lobby = AddWindow<LobbyWindow>(root);
    w->_levelText = Label("LevelText", &root->transform(), "LvL 1", 96, {0.5f, 1}, {0, -220}, {800, 140});
    w->_coins = CoinCounter(&root->transform(), art, nullptr);
    w->_buttonStartGame = MakeButton("StartButton", &root->transform(), "START", art, kGreen, {0.5f, 0}, {0, 360},
                                     {620, 200}, 80);
    w->_buttonOpenShop = MakeButton("ShopButton", &root->transform(), "SKINS", art, kBlue, {0, 0}, {230, 130},
                                    {340, 140});
    engine::Button* settings = MakeButton("SettingsButton", &root->transform(), "SETTINGS", art, kGrey, {1, 0},
                                          {-230, 130}, {340, 140}, 44);
    // The window has no field for this button, so its click is wired here; the other lobby buttons
    // are stored in the window instead.
    settings->onClick.AddPersistentCall(w, &LobbyWindow::ClickButtonSettings);
    // The slingshot's four upgrades, each showing its next price.
    GameObject* row = Element("Upgrades", &root->transform(), {0.5f, 0}, {0, 640}, {1000, 210});
    // The first text is the key given to the upgrade, the second is what the player sees. They can
    // differ, as _accuracy and AIM do, so rewording a caption leaves the key alone.
    const std::pair<const char*, const char*> upgrades[] = {
        {"_ammo", "AMMO"}, {"_size", "SIZE"}, {"_power", "POWER"}, {"_accuracy", "AIM"}};
    // Four buttons 250 apart are centred at -375, -125, 125 and 375. Each is 230 wide, so gaps of
    // 20 remain and the row spans -490 to 490, inside its 1000 units. Another upgrade needs a new
    // start and spacing.
    float x = -375;
    for (const auto& [key, label] : upgrades) {
      // The button's own caption stays empty, because the name and the price are separate texts
      // placed above and below the middle.
      engine::Button* button =
          MakeButton(std::string("Upgrade") + label, &row->transform(), "", art, kBlue, {0.5f, 0.5f}, {x, 0}, {230, 200});
      GameObject* go = button->gameObject();
      auto* labelText = AddText(Element("Name", &go->transform(), {0.5f, 1}, {0, -50}, {220, 70}), label, 40);
      auto* price = AddText(Element("Price", &go->transform(), {0.5f, 0}, {0, 55}, {220, 80}), "", 52, kGold);
      auto* upgrade = go->AddComponent<ButtonUpgrade>();
      upgrade->_key = key;
      upgrade->_priceText = price;
      upgrade->_labelText = labelText;
      // This finds the button's background image, which sits on the same object, so the enabled
      // and disabled colours apply to the whole button.
      upgrade->_icons = go->GetComponent<engine::Image>();
      upgrade->_enableColor = kBlue;
      upgrade->_disableColor = kGrey;
      // The window's list holds the link, not the upgrade itself, so the link must point to its
      // upgrade before the window uses it.
      auto* link = go->AddComponent<UpgradeButtonLink>();
      link->button = upgrade;
      w->_buttonsUpgrade.emplace_back(link);
      x += 250;
    }
    w->_audioClip = art.click;
  }

  // Tutorial.
  {
    GameObject* root = WindowRoot("Tutorial", c);
    auto* w = out.tutorial = AddWindow<TutorialWindow>(root);
    w->_message = Label("Message", &root->transform(), "", 84, {0.5f, 1}, {0, -420}, {1000, 160});
    // The message and both hint pictures start fully transparent, so nothing of the tutorial shows
    // until their alpha is raised.
    w->_message->SetAlpha(0);
    // Same anchor, position and size as the joystick built above, so the hint lies exactly over
    // it. Move or resize the two together.
    w->_stickJoystick = AddImage(Element("StickHint", &root->transform(), {0.5f, 0.5f}, {0, -400}, {260, 260}),
                                 art.stickCircle, Color{1, 1, 1, 0});
    w->_stickJoystick->raycastTarget = false;
    w->_hand = AddImage(Element("Hand", &root->transform(), {0.5f, 0.5f}, {40, -460}, {180, 180}), art.hand,
                        Color{1, 1, 1, 0});
    w->_hand->raycastTarget = false;
  }

  // In-game HUD.
  {
    GameObject* root = WindowRoot("GameLoop", c);
    auto* w = out.hud = AddWindow<GameLoopWindow>(root);
    w->_levelText = Label("LevelText", &root->transform(), "LvL 1", 64, {0.5f, 1}, {0, -90}, {600, 100});
    w->_levelProgressBar = MakeProgressBar("ProgressBar", &root->transform(), {0.5f, 1}, {0, -170}, {640, 36});
    GameObject* icon = nullptr;
    w->_coins = CoinCounter(&root->transform(), art, &icon);
    // CoinCounter always fills in the icon when given a place for it, so the pointer is set here.
    icon->AddComponent<CoinsIconScaled>();
    GameObject* ammo = Element("Ammo", &root->transform(), {0, 0}, {170, 130}, {260, 120});
    AddImage(Element("AmmoIcon", &ammo->transform(), {0, 0.5f}, {50, 0}, {80, 80}), art.stickKnob, kRed)
        ->raycastTarget = false;
    // Starting text only; the HUD's Setup writes the real count.
    w->_ammoText = AddText(Element("AmmoText", &ammo->transform(), {0, 0.5f}, {170, 0}, {160, 100}), "0", 64, kInk,
                           engine::TextAnchor::MiddleLeft);
    auto* warning = AddImage(Element("Warning", &root->transform(), {0, 0}, {170, 250}, {110, 110}),
                             art.button, kRed);
    warning->raycastTarget = false;
    AddText(Stretched("Mark", &warning->gameObject()->transform()), "!", 80);
    // Inactive until UpdateAmmo switches it on. The exclamation mark is a child, so it appears and
    // pulses with the icon.
    warning->gameObject()->SetActive(false);
    w->_warningIcon = warning;
    w->_rewardPanel = Element("RewardPanel", &root->transform(), {0.5f, 0.5f}, {0, 300}, {300, 100});
    // The text sits on the panel object itself, so anything done to the panel, such as hiding or
    // scaling it, affects the text too.
    w->_rewardCoins = AddText(w->_rewardPanel.Get(), "", 56, kGold);
  }

  // Exit confirmation.
  {
    GameObject* root = WindowRoot("Exit", c);
    auto* w = out.exit = AddWindow<ExitWindow>(root);
    // Placed on the root, so the dimming covers the whole window and the panel is a child in front
    // of it.
    AddImage(root, "White", kDim);
    engine::Transform* panel = &Panel("Panel", &root->transform(), art, {860, 700})->transform();
    Label("Title", panel, "Leave the game?", 72, {0.5f, 1}, {0, -130}, {800, 120});
    // The pulse enlarges this button to 1.1 times its size, so its 150 units grow to 165. With
    // centred pivots its lower edge then reaches 227.5, still clear of the exit button's top at
    // 185.
    w->_buttonContinueGame = MakeButton("ContinueButton", panel, "CONTINUE", art, kGreen, {0.5f, 0}, {0, 310},
                                        {560, 150});
    w->_buttonExitGame = MakeButton("ExitButton", panel, "EXIT", art, kRed, {0.5f, 0}, {0, 120}, {560, 130});
  }

  // Skin shop: every item active, so the window finds them.
  {
    GameObject* root = WindowRoot("Shop", c);
    auto* w = out.shop = AddWindow<ShopWindow>(root);
    AddImage(root, "White", kDim);
    engine::Transform* panel = &Panel("Panel", &root->transform(), art, {960, 1400})->transform();
    Label("Title", panel, "SKINS", 88, {0.5f, 1}, {0, -110}, {800, 130});
    for (int i = 0; i < Skins::kCount; ++i) {
      // Two columns and two rows: skin 0 is top left, 1 top right, 2 bottom left and 3 bottom
      // right. Items of 400 units leave gaps of 40 across and 30 down. The grid has four places,
      // so an index of 4 would land on skin 2.
      Vec2 at{(i % 2 == 0) ? -220.0f : 220.0f, (i < 2) ? 170.0f : -260.0f};
      GameObject* item = Element("Skin" + std::to_string(i), panel, {0.5f, 0.5f}, at, {400, 400});
      auto* back = AddImage(item, art.panel, kGrey);
      back->type = engine::ImageType::Sliced;
      auto* rays = AddImage(Element("Rays", &item->transform(), {0.5f, 0.5f}, {0, 20}, {360, 360}), art.coin,
                            Color{1, 0.9f, 0.4f, 0.35f});
      rays->raycastTarget = false;
      auto* picture = AddImage(Element("Picture", &item->transform(), {0.5f, 0.5f}, {0, 30}, {280, 280}),
                               art.shop[static_cast<size_t>(i)], kInk);
      picture->type = engine::ImageType::Filled;
      picture->fillMethod = engine::FillMethod::Vertical;
      // The rays and the picture ignore touches, so a tap anywhere on the item reaches the button
      // on the item itself.
      picture->raycastTarget = false;
      auto* name = Label("Name", &item->transform(), art.names[static_cast<size_t>(i)], 44, {0.5f, 0}, {0, 45},
                         {380, 70});
      auto* button = item->AddComponent<engine::Button>();
      button->targetGraphic = back;
      auto* skin = item->AddComponent<ButtonSkin>();
      // The loop index is the skin's key and also selects its picture and name, so the three lists
      // must keep one order.
      skin->_key = i;
      skin->_image = picture;
      skin->_back = back;
      skin->_rays = rays;
      skin->_colors = {kBlue, kGrey};
      skin->_nameText = name;
    }
    w->_closeButton = MakeButton("CloseButton", panel, "CLOSE", art, kRed, {0.5f, 0}, {0, 120}, {480, 130});
    w->_audioClip = art.close;
  }

  // Settings: every row active.
  {
    GameObject* root = WindowRoot("Settings", c);
    auto* w = out.settings = AddWindow<SettingsWindow>(root);
    AddImage(root, "White", kDim);
    engine::Transform* panel = &Panel("Panel", &root->transform(), art, {900, 1000})->transform();
    Label("Title", panel, "SETTINGS", 88, {0.5f, 1}, {0, -110}, {800, 130});
    // Each row pairs the settings key with its visible title. The key also names the row's object.
    const std::pair<const char*, const char*> rows[] = {
        {GameSettingsSlingshot::kOnSounds, "Sounds"},
        {GameSettingsSlingshot::kOnMusic, "Music"},
        {GameSettingsSlingshot::kOnVibration, "Vibration"}};
    // Rows sit at 220, 40 and -140. They are 150 high and 180 apart, so 30 units separate them.
    // The last one ends at -215, and the close button begins at -315 in this 1000-unit panel, so a
    // fourth row would run into it.
    float y = 220;
    for (const auto& [key, title] : rows) {
      GameObject* rowObject = Element(key, panel, {0.5f, 0.5f}, {0, y}, {760, 150});
      auto* row = rowObject->AddComponent<SettingsContent>();
      row->_key = key;
      row->_name = title;
      row->_iconSprite = art.coin;
      // The picture and the title start empty; their contents are given to the row as _iconSprite
      // and _name.
      row->_icon = AddImage(Element("Icon", &rowObject->transform(), {0, 0.5f}, {60, 0}, {90, 90}), "", kInk);
      row->_title = AddText(Element("Title", &rowObject->transform(), {0, 0.5f}, {330, 0}, {400, 100}), "", 56, kInk,
                            engine::TextAnchor::MiddleLeft);
      GameObject* toggleObject = Element("Toggle", &rowObject->transform(), {1, 0.5f}, {-110, 0}, {160, 80});
      auto* track = AddImage(toggleObject, art.button, kGreen);
      track->type = engine::ImageType::Sliced;
      auto* toggleButton = toggleObject->AddComponent<engine::Button>();
      // The button's own tinting is off, because the track's colours belong to the Toggle and
      // would otherwise be changed by both.
      toggleButton->transition = engine::Selectable::Transition::None;
      auto* handle = AddImage(Element("Handle", &toggleObject->transform(), {0.5f, 0.5f}, {25, 0}, {70, 70}),
                              art.stickKnob, kInk);
      handle->raycastTarget = false;
      auto* toggle = toggleObject->AddComponent<Toggle>();
      toggle->_button = toggleButton;
      toggle->_handleImage = handle;
      toggle->_backgroundImage = track;
      // Must equal the position the handle was created with. At 25 right of centre, a handle 70
      // wide covers -10 to 60, inside the track's half width of 80.
      toggle->_handlePosition = {25, 0};
      // The handle's colour comes first, then the track's. The enabled pair matches the colours
      // both images were created with, so the switch is drawn as on from the start.
      toggle->_enabledColors = {kInk, kGreen};
      toggle->_disabledColors = {Color{0.8f, 0.8f, 0.8f, 1}, kGrey};
      row->_toggle = toggle;
      y -= 180;
    }
    w->_closeButton = MakeButton("CloseButton", panel, "CLOSE", art, kRed, {0.5f, 0}, {0, 120}, {480, 130});
    w->_audioClip = art.close;
  }

  // Fail screen.
  {
    GameObject* root = WindowRoot("Fail", c);
    auto* w = out.fail = AddWindow<FailWindow>(root);
    AddImage(root, "White", kDim);
    Label("Title", &root->transform(), "OUT OF SHOTS", 96, {0.5f, 1}, {0, -200}, {1000, 140}, kRed);
    // The level and coin captions here are starting text; AnimationWindow writes the real values.
    w->_levelText = Label("LevelText", &root->transform(), "Lvl 1", 64, {0.5f, 1}, {0, -330}, {600, 100});
    w->_levelProgressBar = MakeProgressBar("ProgressBar", &root->transform(), {0.5f, 1}, {0, -420}, {700, 40});
    w->_coinsReward = Label("CoinsReward", &root->transform(), "+0", 72, {0.5f, 1}, {0, -520}, {500, 110}, kGold);
    FillResult(w, &root->transform(), art, "GET POINTS", "RESTART");
  }

  // Level complete.
  {
    GameObject* root = WindowRoot("Complete", c);
    auto* w = out.complete = AddWindow<GameCompleteWindow>(root);
    // The background starts with zero alpha so that the window's opening animation can fade it in.
    w->_background = AddImage(root, "White", Color{0.08f, 0.2f, 0.35f, 0});
    GameObject* logo = Element("Logo", &root->transform(), {0.5f, 1}, {0, -240}, {900, 180});
    AddText(logo, "VICTORY!", 120, kGold);
    // Starts at scale zero because the animation grows the logo to 1; at full size from the start,
    // there would be no growth to see.
    logo->transform().SetLocalScale({0, 0, 0});
    w->_logo = logo;
    w->_levelText = Label("LevelText", &root->transform(), "Lvl 1 COMPLETE", 72, {0.5f, 1}, {0, -400}, {900, 110});
    // Transparent for the same reason: the sequence fades the caption to full alpha after its
    // delay.
    w->_levelText->SetAlpha(0);
    FillResult(w, &root->transform(), art, "GET POINTS", "NEXT LEVEL");
  }
  return out;
}

}  // namespace game

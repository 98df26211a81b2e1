#include "sdk/surveys/OfferWallPanel.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "sdk/surveys/StandInSurveySdk.h"

namespace sdk {

namespace {
using engine::Color;
using engine::GameObject;

const Color kInk{1, 1, 1, 1};
const Color kSheet{0.07f, 0.09f, 0.16f, 1};
const Color kRow{0.16f, 0.19f, 0.3f, 1};
const Color kTake{0.22f, 0.72f, 0.38f, 1};
const Color kLeave{0.55f, 0.3f, 0.3f, 1};
constexpr float kRowHeight = 220;

// Gives null when the installed SDK is of another type; the panel then stays hidden and the
// buttons do nothing.
std::shared_ptr<StandInSurveySdk> StandIn() { return std::dynamic_pointer_cast<StandInSurveySdk>(SurveySdk::Current()); }

engine::Text* Label(GameObject* go, const std::string& text, int size, engine::TextAnchor align, engine::FontStyle style) {
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = kInk;
  t->alignment = align;
  t->fontStyle = style;
  // Text takes no taps, so one that lands on a button's label reaches the button's image beneath
  // it.
  t->raycastTarget = false;
  return t;
}

engine::Button* MakeButton(const std::string& name, engine::Transform* parent, engine::Vec2 anchor, engine::Vec2 at,
                           engine::Vec2 size, const std::string& text, Color color) {
  GameObject* go = engine::Ui::CreateAnchored(name, parent, anchor, at, size);
  auto* image = go->AddComponent<engine::Image>();
  image->SetSprite("RoundButton");
  image->type = engine::ImageType::Sliced;
  image->color = color;
  auto* button = go->AddComponent<engine::Button>();
  // The image just coloured is also the graphic through which the button shows its states.
  button->targetGraphic = image;
  Label(engine::Ui::CreateStretched("Label", &go->transform()), text, 42, engine::TextAnchor::MiddleCenter,
        engine::FontStyle::Bold);
  return button;
}
}  // namespace

void OfferWallPanel::Refresh() {
  auto standIn = StandIn();
  const bool open = standIn && standIn->IsOfferWallShown();
  // SetActive is called only on a real change, so repeated refreshes of an unchanged wall do not
  // touch the object.
  if (GameObject* p = panel.Get(); p && p->activeSelf() != open) p->SetActive(open);
  if (!open) return;
  std::vector<std::string> ids;
  for (const auto& s : standIn->Surveys()) ids.push_back(s.id);
  // Compares ids and their order, so a survey added, removed or moved redraws the rows, while a
  // new title or reward under the same id does not.
  if (ids != listed_) Rebuild();
}

void OfferWallPanel::Close() {
  if (auto standIn = StandIn()) standIn->HideOfferWall();
  Refresh();
}

// Discards every row and lays the list out again from the SDK. The bookkeeping is cleared before
// the early return, so if the list object is absent, a later Refresh still sees a difference and
// tries again.
void OfferWallPanel::Rebuild() {
  for (GameObject* row : rows_) engine::Destroy(row);
  rows_.clear();
  listed_.clear();
  auto standIn = StandIn();
  GameObject* parent = list.Get();
  if (!standIn || !parent) return;
  // Rows step down by 220: the first is placed at -110, the next at -330. Each is 200 tall, which
  // leaves a gap of 20.
  float y = -kRowHeight / 2;
  for (const ScriptedSurvey& s : standIn->Surveys()) {
    GameObject* row = engine::Ui::CreateAnchored("Survey_" + s.id, &parent->transform(), {0.5f, 1}, {0, y}, {960, kRowHeight - 20});
    auto* bg = row->AddComponent<engine::Image>();
    bg->SetSprite("Panel");
    bg->type = engine::ImageType::Sliced;
    bg->color = kRow;
    Label(engine::Ui::CreateAnchored("Title", &row->transform(), {0, 0.5f}, {300, 35}, {560, 70}), s.title, 46,
          engine::TextAnchor::MiddleLeft, engine::FontStyle::Bold);
    Label(engine::Ui::CreateAnchored("Reward", &row->transform(), {0, 0.5f}, {300, -40}, {560, 60}),
          std::to_string(s.reward) + " points, " + std::to_string(s.minutes) + " min", 38, engine::TextAnchor::MiddleLeft,
          engine::FontStyle::Normal);
    // The handlers outlive this loop, so they keep a copy of the id and not a reference to s. They
    // also look up the SDK at the moment of the tap, which avoids holding on to one that has since
    // been replaced.
    const std::string id = s.id;
    MakeButton("Take", &row->transform(), {1, 0.5f}, {-275, 0}, {170, 110}, "TAKE", kTake)
        ->onClick.AddListener([id] {
          if (auto sdk = StandIn()) sdk->TakeSurvey(id);
        });
    MakeButton("Leave", &row->transform(), {1, 0.5f}, {-100, 0}, {160, 110}, "LEAVE", kLeave)
        ->onClick.AddListener([id] {
          if (auto sdk = StandIn()) sdk->LeaveSurvey(id);
        });
    rows_.push_back(row);
    // Recorded in drawing order, since Refresh compares this list with the SDK's element by
    // element.
    listed_.push_back(s.id);
    y -= kRowHeight;
  }
}

engine::GameObject* BuildOfferWallPanel(engine::Transform& parent) {
  GameObject* holder = engine::Ui::CreateStretched("OfferWall", &parent);
  // The controller sits on the holder and not on the sheet, so hiding the sheet leaves the
  // controller's own object active.
  auto* controller = holder->AddComponent<OfferWallPanel>();
  GameObject* sheet = engine::Ui::CreateStretched("Wall", &holder->transform());
  auto* bg = sheet->AddComponent<engine::Image>();
  bg->SetSprite("White");
  bg->color = kSheet;  // takes every tap behind the wall
  Label(engine::Ui::CreateAnchored("Header", &sheet->transform(), {0.5f, 1}, {0, -120}, {1000, 120}), "Paid surveys", 72,
        engine::TextAnchor::MiddleCenter, engine::FontStyle::Bold);
  // The height of 880 is room for four rows of 220.
  GameObject* rows = engine::Ui::CreateAnchored("List", &sheet->transform(), {0.5f, 1}, {0, -700}, {1000, 880});
  MakeButton("Close", &sheet->transform(), {0.5f, 0}, {0, 160}, {420, 140}, "CLOSE", Color{0.38f, 0.42f, 0.5f, 1})
      ->onClick.AddPersistentCall(controller, &OfferWallPanel::Close);
  controller->panel = sheet;
  controller->list = rows;
  // Starts hidden; the first Refresh that finds the wall open shows the sheet and fills in the
  // rows.
  sheet->SetActive(false);
  return holder;
}

}  // namespace sdk

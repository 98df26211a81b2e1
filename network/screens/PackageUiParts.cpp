/*
 * Each builder adds components to an object the caller has already made and returns the one the
 * caller may want to adjust. AddButton and AddInputField are put together from AddImage and
 * AddLabel, with their texts on stretched children so that graphic and text sit on separate
 * objects. SetHeight goes with AddColumn: the first states a row's height and the second leaves it
 * unstretched.
 */
#include "network/screens/PackageUiParts.h"

#include "engine/GameObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"

namespace network::ui {

engine::Image* AddImage(engine::GameObject* go, const std::string& sprite, engine::Color color, bool sliced) {
  auto* image = go->AddComponent<engine::Image>();
  image->SetSprite(sprite);
  image->color = color;
  // Slicing leaves the sprite's borders unscaled, so rounded corners keep their shape at any size.
  if (sliced) image->type = engine::ImageType::Sliced;
  return image;
}

engine::Text* AddLabel(engine::GameObject* go, const std::string& text, int size, engine::FontStyle style,
                       engine::TextAnchor alignment) {
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = kInk;
  t->alignment = alignment;
  t->fontStyle = style;
  // The label takes no taps, leaving them to the graphic behind it.
  t->raycastTarget = false;
  return t;
}

engine::Button* AddButton(engine::GameObject* go, const std::string& label, engine::Color color, int fontSize) {
  auto* button = go->AddComponent<engine::Button>();
  button->targetGraphic = AddImage(go, "RoundButton", color, true);
  AddLabel(engine::Ui::CreateStretched("Label", &go->transform()), label, fontSize, engine::FontStyle::Bold);
  return button;
}

engine::InputField* AddInputField(engine::GameObject* go, const std::string& placeholder) {
  auto* field = go->AddComponent<engine::InputField>();
  field->targetGraphic = AddImage(go, "RoundButton", engine::Color{0.07f, 0.08f, 0.13f, 1}, true);
  // The texts sit 20 units in from each side of the field.
  engine::GameObject* hintObject = engine::Ui::CreateStretched("Placeholder", &go->transform());
  engine::RectTransform::Require(*hintObject).SetSizeDelta({-40, 0});
  engine::Text* hint = AddLabel(hintObject, placeholder, 40, engine::FontStyle::Normal, engine::TextAnchor::MiddleLeft);
  // AddLabel paints its text in kInk, so the hint is greyed afterwards to tell it from typed text.
  hint->color = engine::Color{0.55f, 0.6f, 0.7f, 1};
  engine::GameObject* textObject = engine::Ui::CreateStretched("Text", &go->transform());
  engine::RectTransform::Require(*textObject).SetSizeDelta({-40, 0});
  engine::Text* text = AddLabel(textObject, "", 40, engine::FontStyle::Normal, engine::TextAnchor::MiddleLeft);
  // Both labels are built first, because the field keeps references to them for the typed text and
  // the hint.
  field->textComponent = text;
  field->placeholder = hint;
  field->characterLimit = 12;
  return field;
}

engine::LayoutElement* SetHeight(engine::GameObject* go, float height) {
  auto* element = go->AddComponent<engine::LayoutElement>();
  element->preferredHeight = height;
  element->minHeight = height;
  element->flexibleHeight = 0;  // the row keeps its height when the page has room to spare
  return element;
}

engine::VerticalLayoutGroup* AddColumn(engine::GameObject* go, float spacing) {
  auto* column = go->AddComponent<engine::VerticalLayoutGroup>();
  column->spacing = spacing;
  column->childControlWidth = true;
  column->childControlHeight = true;
  column->childForceExpandWidth = true;
  // Rows are not stretched to fill the column: three rows of 100 with a spacing of 10 take 320,
  // even in a taller page.
  column->childForceExpandHeight = false;
  return column;
}

engine::HorizontalLayoutGroup* AddLine(engine::GameObject* go, float spacing) {
  auto* line = go->AddComponent<engine::HorizontalLayoutGroup>();
  line->spacing = spacing;
  line->childControlWidth = true;
  line->childControlHeight = true;
  line->childForceExpandWidth = true;
  // Children are stretched in both directions, so they need no heights of their own.
  line->childForceExpandHeight = true;
  return line;
}

}  // namespace network::ui

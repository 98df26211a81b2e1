// Small builders for the package's pages: images, labels, buttons and input fields in the
// package's colours, and fixed heights for rows of a vertical layout.
#pragma once
#include <string>

#include "engine/Math.h"
#include "engine/ui/Text.h"

namespace engine {
class Button;
class GameObject;
class HorizontalLayoutGroup;
class Image;
class InputField;
class LayoutElement;
class Transform;
class VerticalLayoutGroup;
}  // namespace engine

namespace network::ui {

inline const engine::Color kInk{1, 1, 1, 1};
inline const engine::Color kSoftInk{0.78f, 0.82f, 0.92f, 1};
inline const engine::Color kCard{0.13f, 0.15f, 0.24f, 0.98f};
inline const engine::Color kRow{0.18f, 0.21f, 0.32f, 1};
inline const engine::Color kDim{0.02f, 0.03f, 0.08f, 0.72f};
inline const engine::Color kGreen{0.22f, 0.72f, 0.38f, 1};
inline const engine::Color kBlue{0.25f, 0.45f, 0.85f, 1};
inline const engine::Color kGrey{0.38f, 0.42f, 0.5f, 1};
inline const engine::Color kGold{1.0f, 0.78f, 0.22f, 1};

engine::Image* AddImage(engine::GameObject* go, const std::string& sprite, engine::Color color, bool sliced = false);
engine::Text* AddLabel(engine::GameObject* go, const std::string& text, int size,
                       engine::FontStyle style = engine::FontStyle::Normal,
                       engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
// A rounded button with a centred label, under parent.
engine::Button* AddButton(engine::GameObject* go, const std::string& label, engine::Color color, int fontSize = 44);
// A single-line input field with a placeholder.
engine::InputField* AddInputField(engine::GameObject* go, const std::string& placeholder);
// The row's height in a vertical layout.
engine::LayoutElement* SetHeight(engine::GameObject* go, float height);
// A vertical layout whose rows take the full width and their own heights.
engine::VerticalLayoutGroup* AddColumn(engine::GameObject* go, float spacing);
// A horizontal layout whose children share the row's width and take its full height.
engine::HorizontalLayoutGroup* AddLine(engine::GameObject* go, float spacing);

}  // namespace network::ui

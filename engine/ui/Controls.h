// The UI's controls: a button, a two-state toggle, a slider and a text input field.
#pragma once
#include <string>

#include "engine/input/InputEvent.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Graphic;
class RectTransform;
class Text;

class Button : public Selectable {
 public:
  UiEvent<> onClick;
  // A click from code: only an active, interactable button answers.
  void Press();
  void OnPointerClick(const PointerEventData& e) override;
};

class Toggle : public Selectable {
 public:
  UiEvent<bool> onValueChanged;
  Ref<Graphic> graphic;  // shown while on

  bool isOn() const { return isOn_; }
  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value);
  void OnCreate() override;
  void OnPointerClick(const PointerEventData& e) override;

 private:
  void UpdateGraphic();
  bool isOn_ = true;
};

class Slider : public Selectable {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  Direction direction = Direction::LeftToRight;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;    // stretched from the start to the value
  Ref<RectTransform> handleRect;  // placed at the value
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

  void OnCreate() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

 private:
  float Clamp(float v) const;
  void FollowPointer(Vec2 screen);
  void UpdateVisuals();
  float value_ = 0;
};

class InputField : public Selectable {
 public:
  enum class ContentType { Standard, Password, IntegerNumber, EmailAddress };
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // code points; 0 for no limit
  std::string asterisk = "*";
  Ref<Text> textComponent;  // shows the text, masked for passwords
  Ref<Graphic> placeholder;  // shown while empty
  UiEvent<std::string> onValueChanged;
  UiEvent<std::string> onEndEdit;
  UiEvent<std::string> onSubmit;

  const std::string& text() const { return text_; }
  void SetText(std::string value);
  void SetTextWithoutNotify(std::string value);
  std::string displayedText() const;
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  // Typed text and keys, from the event system while focused.
  void ProcessTyped(std::string_view utf8);
  void ProcessKey(Key key);

  void OnCreate() override;
  void OnDisable() override;
  void OnSelect() override { ActivateInputField(); }
  void OnDeselect() override { DeactivateInputField(); }

 private:
  std::string Filter(std::string_view utf8, std::string_view current) const;
  void Assign(std::string value, bool notify);
  void UpdateLabel();
  std::string text_;
  bool focused_ = false;
};

}  // namespace engine

// Input actions: an asset of maps, each with actions and the bindings that feed them, built
// from a JSON description text (see InputDescription.h). An enabled action follows its bound
// controls: it reports started, performed and canceled notices, whether it was pressed or
// released in this frame (both, for a press and release within one frame), and its value.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/input/InputControl.h"

namespace engine {

class InputAction;
class InputActionMap;
class InputActionAsset;
class InputSystem;

enum class InputActionType { Button, Value, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };
// The press interaction: when it performs.
enum class PressBehavior { PressOnly = 0, ReleaseOnly = 1, PressAndRelease = 2 };

struct PressInteraction {
  PressBehavior behavior = PressBehavior::PressOnly;
  float pressPoint = 0.5f;
};

struct InputBinding {
  std::string id;
  std::string name;  // a composite's name, or a composite part's ("up", "down", "left", "right")
  std::string path;
  std::string interactions;
  std::string processors;
  std::string action;
  std::vector<std::string> groups;
  bool isComposite = false;
  bool isPartOfComposite = false;
  std::optional<InputControl> control;  // resolved path; empty for a composite
  bool InGroup(std::string_view group) const;
};

struct InputControlScheme {
  struct Requirement {
    InputDevice device = InputDevice::Keyboard;
    bool isOptional = false;
  };
  std::string name;
  std::string bindingGroup;
  std::vector<Requirement> devices;
};

struct InputCallbackContext {
  InputAction* action = nullptr;
  InputActionPhase phase = InputActionPhase::Waiting;
  std::string control;  // the path of the control that caused it
  double time = 0;      // real time
  Vec2 value;
  float ReadValueFloat() const { return value.x; }
  Vec2 ReadValueVector2() const { return value; }
  bool ReadValueAsButton() const { return value.Length() >= 0.5f; }
};

// A description that cannot be used; the message says what is wrong.
class InputDescriptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InputAction {
 public:
  InputAction(InputActionMap& map, std::string name, std::string id, InputActionType type);
  InputAction(const InputAction&) = delete;
  InputAction& operator=(const InputAction&) = delete;

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  InputActionType type() const { return type_; }
  InputActionMap& actionMap() const { return *map_; }
  std::string expectedControlType;
  bool initialStateCheck = false;
  std::optional<PressInteraction> press;  // from the action's interactions

  void Enable();
  void Disable();
  bool enabled() const { return enabled_; }
  InputActionPhase phase() const { return phase_; }

  bool WasPressedThisFrame() const;
  bool WasReleasedThisFrame() const;
  bool WasPerformedThisFrame() const;
  bool triggered() const { return WasPerformedThisFrame(); }
  bool IsPressed() const { return pressed_; }
  float ReadValueFloat() const { return value_.x; }
  Vec2 ReadValueVector2() const { return value_; }

  // Indices into the map's bindings: the action's own, composites with their parts.
  const std::vector<int>& bindingIndices() const { return bindings_; }

  Event<const InputCallbackContext&> started;
  Event<const InputCallbackContext&> performed;
  Event<const InputCallbackContext&> canceled;

 private:
  friend class InputActionMap;
  friend class InputSystem;
  friend class InputDescriptionReader;
  // Re-reads the bound controls after an input change; changed is the control that moved, or
  // null for a re-check (frame start, enable).
  void Evaluate(const InputSystem& input, const InputControl* changed, std::uint64_t frame, double time);
  bool BindingActive(const InputBinding& b) const;
  Vec2 CompositeValue(const InputSystem& input, size_t compositeIndex) const;
  void Notify(Event<const InputCallbackContext&>& event, InputActionPhase phase, const std::string& control, double time);
  void Press(const std::string& control, double time, std::uint64_t frame);
  void Release(const std::string& control, double time, std::uint64_t frame);

  InputActionMap* map_;
  std::string name_;
  std::string id_;
  InputActionType type_;
  std::vector<int> bindings_;
  bool enabled_ = false;
  InputActionPhase phase_ = InputActionPhase::Disabled;
  Vec2 value_;
  float actuation_ = 0;
  bool pressed_ = false;
  bool ignoreUntilReleased_ = false;
  bool needsCheck_ = false;
  std::uint64_t pressedFrame_ = 0;
  std::uint64_t releasedFrame_ = 0;
  std::uint64_t performedFrame_ = 0;
};

class InputActionMap {
 public:
  InputActionMap(InputActionAsset& asset, std::string name, std::string id);
  InputActionMap(const InputActionMap&) = delete;
  InputActionMap& operator=(const InputActionMap&) = delete;

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  InputActionAsset& asset() const { return *asset_; }
  const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
  const std::vector<InputBinding>& bindings() const { return bindings_; }

  void Enable();
  void Disable();
  bool enabled() const;  // every action enabled

  // By name (case-insensitive) or id; null on a miss, or a thrown InputDescriptionError
  // naming the action when throwIfNotFound.
  InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;

 private:
  friend class InputDescriptionReader;
  InputActionAsset* asset_;
  std::string name_;
  std::string id_;
  std::vector<std::unique_ptr<InputAction>> actions_;
  std::vector<InputBinding> bindings_;
};

class InputActionAsset {
 public:
  // Builds an asset from a description text; throws InputDescriptionError.
  static std::unique_ptr<InputActionAsset> FromJson(std::string_view text);
  // The same; null with the message in error.
  static std::unique_ptr<InputActionAsset> TryFromJson(std::string_view text, std::string* error);

  InputActionAsset() = default;
  ~InputActionAsset();
  InputActionAsset(const InputActionAsset&) = delete;
  InputActionAsset& operator=(const InputActionAsset&) = delete;

  std::string name;
  const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }
  const std::vector<InputControlScheme>& controlSchemes() const { return schemes_; }

  void Enable();
  void Disable();
  bool enabled() const;  // any action enabled

  InputActionMap* FindActionMap(std::string_view nameOrId, bool throwIfNotFound = false) const;
  // "Map/Action", an action's name (first map holding it) or its id.
  InputAction* FindAction(std::string_view path, bool throwIfNotFound = false) const;
  int FindControlSchemeIndex(std::string_view name) const;  // -1 when missing
  bool Contains(const InputAction* action) const;
  std::vector<InputAction*> Actions() const;

  // Only bindings of this group take part (none: all of them).
  std::optional<std::string> bindingMask;
  // Only controls of these devices take part (none: every device).
  std::optional<std::vector<InputDevice>> devices;
  // The first binding in a group (map order), with its action; -1 when none.
  int FindBinding(std::string_view group, InputAction** action) const;

 private:
  friend class InputDescriptionReader;
  friend class InputAction;
  void Attach();
  void DetachIfIdle();
  std::vector<std::unique_ptr<InputActionMap>> maps_;
  std::vector<InputControlScheme> schemes_;
  // Expires with the asset, so an action can tell when a listener destroyed it.
  std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace engine

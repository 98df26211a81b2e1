// The game's input: one asset "PlayerInput" with the map "Player" (finger position and
// movement, the touch itself, a keyboard stick and the back key) and the control schemes
// "Touch" and "Keyboard", built from the description text compiled into the program. It owns
// its asset; disposing it (or destroying it) takes the asset out of the input system, so a
// level's input goes with its level.
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/input/InputAction.h"

namespace game {

class PlayerInput {
 public:
  // The action map description, as the input system reads it.
  static const char* const kDescription;

  class IPlayerActions {
   public:
    virtual ~IPlayerActions() = default;
    virtual void OnTouchPosition(const engine::InputCallbackContext& context) = 0;
    virtual void OnTouchDelta(const engine::InputCallbackContext& context) = 0;
    virtual void OnTouch(const engine::InputCallbackContext& context) = 0;
    virtual void OnMove(const engine::InputCallbackContext& context) = 0;
    virtual void OnBack(const engine::InputCallbackContext& context) = 0;
  };

  // The "Player" map of a wrapper.
  struct PlayerActions {
    PlayerInput* m_Wrapper;
    engine::InputAction* TouchPosition() const { return m_Wrapper->m_Player_TouchPosition; }
    engine::InputAction* TouchDelta() const { return m_Wrapper->m_Player_TouchDelta; }
    engine::InputAction* Touch() const { return m_Wrapper->m_Player_Touch; }
    engine::InputAction* Move() const { return m_Wrapper->m_Player_Move; }
    engine::InputAction* Back() const { return m_Wrapper->m_Player_Back; }
    engine::InputActionMap* Get() const { return m_Wrapper->m_Player; }
    void Enable() const;
    void Disable() const;
    bool enabled() const;
    operator engine::InputActionMap*() const { return Get(); }  // NOLINT: the map itself
    // Moves the started, performed and canceled handlers of all five actions from the
    // previous receiver to this one (none: just removes them).
    void SetCallbacks(IPlayerActions* instance) const;
  };

  // Builds the asset and finds the map and its five actions; a description that lacks one
  // throws engine::InputDescriptionError.
  PlayerInput();
  ~PlayerInput();
  PlayerInput(const PlayerInput&) = delete;
  PlayerInput& operator=(const PlayerInput&) = delete;

  engine::InputActionAsset* asset() const { return asset_.get(); }
  void Enable();
  void Disable();
  // Removes the callbacks and destroys the asset; later calls do nothing.
  void Dispose();
  bool IsDisposed() const { return !asset_; }

  PlayerActions Player() { return PlayerActions{this}; }
  // The schemes "Touch" and "Keyboard"; the index is looked up on first use and kept.
  const engine::InputControlScheme* TouchScheme();
  const engine::InputControlScheme* KeyboardScheme();

  // What the input system's action-collection interface passes through to the asset.
  std::optional<std::string> bindingMask() const;
  void SetBindingMask(std::optional<std::string> mask);
  std::optional<std::vector<engine::InputDevice>> devices() const;
  void SetDevices(std::optional<std::vector<engine::InputDevice>> devices);
  std::vector<engine::InputControlScheme> controlSchemes() const;
  std::vector<engine::InputBinding> bindings() const;
  bool Contains(const engine::InputAction* action) const;
  std::vector<engine::InputAction*> Actions() const;
  engine::InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
  int FindBinding(std::string_view bindingMask, engine::InputAction** action) const;

 private:
  struct Tokens {
    engine::ListenerToken started = 0, performed = 0, canceled = 0;
  };
  void RemoveCallbacks();
  void AddCallbacks(IPlayerActions* instance);
  std::array<engine::InputAction*, 5> FiveActions() const;

  std::unique_ptr<engine::InputActionAsset> asset_;
  engine::InputActionMap* m_Player = nullptr;
  IPlayerActions* m_PlayerActionsCallbackInterface = nullptr;
  engine::InputAction* m_Player_TouchPosition = nullptr;
  engine::InputAction* m_Player_TouchDelta = nullptr;
  engine::InputAction* m_Player_Touch = nullptr;
  engine::InputAction* m_Player_Move = nullptr;
  engine::InputAction* m_Player_Back = nullptr;
  int m_TouchSchemeIndex = -1;
  int m_KeyboardSchemeIndex = -1;
  std::array<Tokens, 5> tokens_{};
};

// Owns a level's PlayerInput on one of the level's objects, so that the input is disposed
// when the level's scene unloads.
class PlayerInputHolder : public engine::Component {
 public:
  PlayerInput& Input() { return *input_; }
  void OnDestroy() override { input_->Dispose(); }

 private:
  std::unique_ptr<PlayerInput> input_ = std::make_unique<PlayerInput>();
};

}  // namespace game

/*
 * Builds the game's input actions from a JSON text and gives access to them. The constructor
 * parses the text and looks up the map and its five actions once. Those pointers lead into the
 * asset, so Dispose clears them together with it, and afterwards the calls that go through the
 * asset do nothing or give an empty answer. Game code can poll the actions or register one
 * callback object, which is connected to every action and taken off again by the stored tokens.
 */
#include "game/input/PlayerInput.h"

namespace game {

using engine::InputAction;
using engine::InputCallbackContext;

// Names tie this text together and to the code. The constructor looks up "Player" and the five
// action names, the scheme getters look up "Touch" and "Keyboard", a binding refers to its action
// by name, and its groups match a scheme's bindingGroup. Renaming one means changing the others.
// Move is a composite whose parts are the keys w, s, a and d; escape belongs to both groups,
// parted by a semicolon.
const char* const PlayerInput::kDescription = R"json({
  "name": "PlayerInput",
  "maps": [
    {
      "name": "Player",
      "id": "7d1f04b2-5a8e-4c39-9e61-2b0f6c3a9d10",
      "actions": [
        {"name": "TouchPosition", "type": "PassThrough", "id": "0b6a3e51-94d2-4f7a-8c1e-6d2f9a4b7c01",
         "expectedControlType": "Vector2", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "TouchDelta", "type": "PassThrough", "id": "0b6a3e51-94d2-4f7a-8c1e-6d2f9a4b7c02",
         "expectedControlType": "Vector2", "processors": "", "interactions": "", "initialStateCheck": false},
        {"name": "Touch", "type": "Button", "id": "0b6a3e51-94d2-4f7a-8c1e-6d2f9a4b7c03",
         "expectedControlType": "Button", "processors": "", "interactions": "Press(behavior=2)", "initialStateCheck": false},
        {"name": "Move", "type": "Value", "id": "0b6a3e51-94d2-4f7a-8c1e-6d2f9a4b7c04",
         "expectedControlType": "Button", "processors": "", "interactions": "", "initialStateCheck": true},
        {"name": "Back", "type": "Button", "id": "0b6a3e51-94d2-4f7a-8c1e-6d2f9a4b7c05",
         "expectedControlType": "Button", "processors": "", "interactions": "Press", "initialStateCheck": false}
      ],
      "bindings": [
        {"name": "", "id": "5e9c2d47-1b3a-4e86-a0f5-7c4d8e2b6a11", "path": "<Touchscreen>/primaryTouch/position",
         "interactions": "", "processors": "", "groups": "Touch", "action": "TouchPosition", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "5e9c2d47-1b3a-4e86-a0f5-7c4d8e2b6a12", "path": "<Mouse>/position",
         "interactions": "", "processors": "", "groups": "Keyboard", "action": "TouchPosition", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "5e9c2d47-1b3a-4e86-a0f5-7c4d8e2b6a13", "path": "<Touchscreen>/primaryTouch/press",
         "interactions": "", "processors": "", "groups": "Touch", "action": "Touch", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "5e9c2d47-1b3a-4e86-a0f5-7c4d8e2b6a14", "path": "<Mouse>/press",
         "interactions": "", "processors": "", "groups": "Keyboard", "action": "Touch", "isComposite": false, "isPartOfComposite": false},
        {"name": "2D Vector", "id": "5e9c2d47-1b3a-4e86-a0f5-7c4d8e2b6a15", "path": "2DVector",
         "interactions": "", "processors": "", "groups": "", "action": "Move", "isComposite": true, "isPartOfComposite": false},
        {"name": "up", "id": "5e9c2d47-1b3a-4e86-a0f5-7c4d8e2b6a16", "path": "<Keyboard>/w",
         "interactions": "", "processors": "", "groups": "Keyboard", "action": "Move", "isComposite": false, "isPartOfComposite": true},
        {"name": "down", "id": "5e9c2d47-1b3a-4e86-a0f5-7c4d8e2b6a17", "path": "<Keyboard>/s",
         "interactions": "", "processors": "", "groups": "Keyboard", "action": "Move", "isComposite": false, "isPartOfComposite": true},
        {"name": "left", "id": "5e9c2d47-1b3a-4e86-a0f5-7c4d8e2b6a18", "path": "<Keyboard>/a",
         "interactions": "", "processors": "", "groups": "Keyboard", "action": "Move", "isComposite": false, "isPartOfComposite": true},
        {"name": "right", "id": "5e9c2d47-1b3a-4e86-a0f5-7c4d8e2b6a19", "path": "<Keyboard>/d",
         "interactions": "", "processors": "", "groups": "Keyboard", "action": "Move", "isComposite": false, "isPartOfComposite": true},
        {"name": "", "id": "5e9c2d47-1b3a-4e86-a0f5-7c4d8e2b6a1a", "path": "<Touchscreen>/primaryTouch/delta",
         "interactions": "", "processors": "", "groups": "Touch", "action": "TouchDelta", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "5e9c2d47-1b3a-4e86-a0f5-7c4d8e2b6a1b", "path": "<Mouse>/delta",
         "interactions": "", "processors": "", "groups": "Keyboard", "action": "TouchDelta", "isComposite": false, "isPartOfComposite": false},
        {"name": "", "id": "5e9c2d47-1b3a-4e86-a0f5-7c4d8e2b6a1c", "path": "<Keyboard>/escape",
         "interactions": "", "processors": "", "groups": "Touch;Keyboard", "action": "Back", "isComposite": false, "isPartOfComposite": false}
      ]
    }
  ],
  "controlSchemes": [
    {"name": "Touch", "bindingGroup": "Touch", "devices": [{"devicePath": "<Touchscreen>", "isOptional": false, "isOR": false}]},
    {"name": "Keyboard", "bindingGroup": "Keyboard", "devices": [{"devicePath": "<Keyboard>", "isOptional": false, "isOR": false}]}
  ]
})json";

PlayerInput::PlayerInput() : asset_(engine::InputActionAsset::FromJson(kDescription)) {
  // The true argument asks for an error when a name is missing, so a mismatch with the description
  // shows at construction and not later as a null action.
  m_Player = asset_->FindActionMap("Player", true);
  m_Player_TouchPosition = m_Player->FindAction("TouchPosition", true);
  m_Player_TouchDelta = m_Player->FindAction("TouchDelta", true);
  m_Player_Touch = m_Player->FindAction("Touch", true);
  m_Player_Move = m_Player->FindAction("Move", true);
  m_Player_Back = m_Player->FindAction("Back", true);
}

PlayerInput::~PlayerInput() { Dispose(); }

void PlayerInput::Enable() {
  if (asset_) asset_->Enable();
}

void PlayerInput::Disable() {
  if (asset_) asset_->Disable();
}

// Can be called more than once: the first call releases the asset, and later ones, the
// destructor's included, return at the check.
void PlayerInput::Dispose() {
  if (!asset_) return;
  // Callbacks come off first, while the actions still exist and so that nothing raised by Disable
  // below reaches the registered object.
  RemoveCallbacks();
  m_PlayerActionsCallbackInterface = nullptr;
  asset_->Disable();
  asset_.reset();
  // The map and the actions went with the asset, so the pointers are cleared to keep them from
  // dangling.
  m_Player = nullptr;
  m_Player_TouchPosition = m_Player_TouchDelta = m_Player_Touch = m_Player_Move = m_Player_Back = nullptr;
}

// This order is the index shared by tokens_ and the handler table in AddCallbacks: 0 is
// TouchPosition and 4 is Back. Change all of them together.
std::array<InputAction*, 5> PlayerInput::FiveActions() const {
  return {m_Player_TouchPosition, m_Player_TouchDelta, m_Player_Touch, m_Player_Move, m_Player_Back};
}

void PlayerInput::RemoveCallbacks() {
  auto actions = FiveActions();
  for (size_t i = 0; i < actions.size(); ++i) {
    if (!actions[i]) continue;
    actions[i]->started.Remove(tokens_[i].started);
    actions[i]->performed.Remove(tokens_[i].performed);
    actions[i]->canceled.Remove(tokens_[i].canceled);
    // Emptying the entry keeps a later call from handing in tokens that were already removed.
    tokens_[i] = {};
  }
}

void PlayerInput::AddCallbacks(IPlayerActions* instance) {
  using Handler = void (IPlayerActions::*)(const InputCallbackContext&);
  // Must stand in the order of FiveActions; at index 2, for instance, Touch is paired with
  // OnTouch. A swap would still compile, as all five handlers have the same signature.
  static constexpr Handler kHandlers[5] = {&IPlayerActions::OnTouchPosition, &IPlayerActions::OnTouchDelta,
                                           &IPlayerActions::OnTouch, &IPlayerActions::OnMove, &IPlayerActions::OnBack};
  auto actions = FiveActions();
  for (size_t i = 0; i < actions.size(); ++i) {
    if (!actions[i]) continue;
    // The object is held as a plain pointer and not owned, so it must stay alive until the
    // callbacks are replaced or the input is disposed. The handler is captured by value, since the
    // loop index changes.
    auto call = [instance, h = kHandlers[i]](const InputCallbackContext& c) { (instance->*h)(c); };
    // Started, performed and canceled all lead to the same handler, which has to tell them apart
    // from the context it receives.
    tokens_[i].started = actions[i]->started.Add(call);
    tokens_[i].performed = actions[i]->performed.Add(call);
    tokens_[i].canceled = actions[i]->canceled.Add(call);
  }
}

void PlayerInput::PlayerActions::Enable() const {
  if (auto* map = Get()) map->Enable();
}

void PlayerInput::PlayerActions::Disable() const {
  if (auto* map = Get()) map->Disable();
}

// Without a map the answer is false, as for a map that is disabled.
bool PlayerInput::PlayerActions::enabled() const {
  auto* map = Get();
  return map && map->enabled();
}

void PlayerInput::PlayerActions::SetCallbacks(IPlayerActions* instance) const {
  // The old object is disconnected before the new one is recorded, so at most one is connected and
  // setting the same one twice does not double its calls. Passing null only disconnects.
  if (m_Wrapper->m_PlayerActionsCallbackInterface) m_Wrapper->RemoveCallbacks();
  m_Wrapper->m_PlayerActionsCallbackInterface = instance;
  if (instance && m_Wrapper->asset_) m_Wrapper->AddCallbacks(instance);
}

const engine::InputControlScheme* PlayerInput::TouchScheme() {
  if (!asset_) return nullptr;
  // An index of -1 means not looked up yet. A found index is kept for later calls, while a result
  // of -1 is looked up again the next time.
  if (m_TouchSchemeIndex == -1) m_TouchSchemeIndex = asset_->FindControlSchemeIndex("Touch");
  // Zero is a valid index, the one "Touch" has as the first scheme in the description, so only
  // negative values count as missing.
  if (m_TouchSchemeIndex < 0) return nullptr;
  return &asset_->controlSchemes()[static_cast<size_t>(m_TouchSchemeIndex)];
}

// Works like TouchScheme with a cached index of its own. The pointer returned leads to the asset's
// scheme, so do not keep it past Dispose.
const engine::InputControlScheme* PlayerInput::KeyboardScheme() {
  if (!asset_) return nullptr;
  if (m_KeyboardSchemeIndex == -1) m_KeyboardSchemeIndex = asset_->FindControlSchemeIndex("Keyboard");
  if (m_KeyboardSchemeIndex < 0) return nullptr;
  return &asset_->controlSchemes()[static_cast<size_t>(m_KeyboardSchemeIndex)];
}

// No value can mean either that no mask is set or that the input is disposed.
std::optional<std::string> PlayerInput::bindingMask() const { return asset_ ? asset_->bindingMask : std::nullopt; }
void PlayerInput::SetBindingMask(std::optional<std::string> mask) {
  if (asset_) asset_->bindingMask = std::move(mask);
}
std::optional<std::vector<engine::InputDevice>> PlayerInput::devices() const {
  return asset_ ? asset_->devices : std::nullopt;
}
void PlayerInput::SetDevices(std::optional<std::vector<engine::InputDevice>> devices) {
  if (asset_) asset_->devices = std::move(devices);
}
std::vector<engine::InputControlScheme> PlayerInput::controlSchemes() const {
  return asset_ ? asset_->controlSchemes() : std::vector<engine::InputControlScheme>{};
}
// Gathers copies of the bindings, map by map, so changing the result leaves the asset as it was.
std::vector<engine::InputBinding> PlayerInput::bindings() const {
  std::vector<engine::InputBinding> out;
  if (!asset_) return out;
  for (const auto& map : asset_->actionMaps())
    for (const auto& b : map->bindings()) out.push_back(b);
  return out;
}
bool PlayerInput::Contains(const InputAction* action) const { return asset_ && asset_->Contains(action); }
std::vector<InputAction*> PlayerInput::Actions() const { return asset_ ? asset_->Actions() : std::vector<InputAction*>{}; }
InputAction* PlayerInput::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
  if (!asset_) {
    // After disposal the caller's flag still decides between an exception and null.
    if (throwIfNotFound) throw engine::InputDescriptionError("PlayerInput: disposed; no action " + std::string(nameOrId));
    return nullptr;
  }
  return asset_->FindAction(nameOrId, throwIfNotFound);
}
int PlayerInput::FindBinding(std::string_view mask, InputAction** action) const {
  // The action output is left untouched on this path, so callers should test the result for -1
  // before they use it.
  if (!asset_) return -1;
  return asset_->FindBinding(mask, action);
}

}  // namespace game

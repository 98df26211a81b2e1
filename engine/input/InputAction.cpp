/*
 * Runs the state machine of input actions and the lookups over their maps and assets. Enabling an
 * action registers its asset with the InputSystem, and disabling the last enabled one unregisters
 * it. Evaluate reads the action's bindings, picks a value and moves the phase according to the
 * action type, with Press and Release handling buttons. Notices go out through the started,
 * performed and canceled events, whose listeners may disable the action or destroy the asset.
 */
#include "engine/input/InputAction.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/Engine.h"
#include "engine/input/InputSystem.h"

namespace engine {

namespace {
// The casts matter because std::tolower is undefined for negative char values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::uint64_t CurrentFrame() {
  Engine* e = Engine::CurrentOrNull();
  // Without an engine this gives 0, which the frame stamps use for "never", so the ThisFrame
  // queries then return false.
  return e ? e->time().frameCount : 0;
}

// A pointer binding follows whichever of the mouse and the touchscreen moved.
bool Affects(const InputControl& bound, const InputControl& changed) {
  if (bound == changed) return true;
  return bound.device == InputDevice::Pointer && changed.device == InputDevice::Pointer && bound.kind == changed.kind;
}

float Magnitude(const InputBinding& b, Vec2 v) {
  // Scalar values travel in x. A composite has no control of its own, so its flag is tested before
  // the control is looked at.
  return (b.isComposite || (b.control && b.control->IsVector())) ? v.Length() : std::fabs(v.x);
}
}  // namespace

bool InputBinding::InGroup(std::string_view group) const {
  for (const auto& g : groups)
    if (EqualsNoCase(g, group)) return true;
  return false;
}

// ------------------------------------------------------------------ action

InputAction::InputAction(InputActionMap& map, std::string name, std::string id, InputActionType type)
    : map_(&map), name_(std::move(name)), id_(std::move(id)), type_(type) {}

// Comparing frame numbers means no flag has to be cleared when the next frame begins.
bool InputAction::WasPressedThisFrame() const { return pressedFrame_ != 0 && pressedFrame_ == CurrentFrame(); }
bool InputAction::WasReleasedThisFrame() const { return releasedFrame_ != 0 && releasedFrame_ == CurrentFrame(); }
bool InputAction::WasPerformedThisFrame() const { return performedFrame_ != 0 && performedFrame_ == CurrentFrame(); }

void InputAction::Enable() {
  if (enabled_) return;
  enabled_ = true;
  phase_ = InputActionPhase::Waiting;
  value_ = {};
  actuation_ = 0;
  pressed_ = false;
  map_->asset().Attach();
  InputSystem& input = InputSystem::Get();
  if (initialStateCheck) {
    needsCheck_ = true;  // the next frame reports a control already held
    return;
  }
  // Without the check a control already held counts only once it has been let go.
  float held = 0;
  // Vector controls are skipped, so a deflected stick does not hold the action back.
  // CompositeValue filters its own parts, which is why BindingActive is called only for plain
  // bindings.
  for (int index : bindings_) {
    const InputBinding& b = map_->bindings()[static_cast<size_t>(index)];
    if (b.isComposite) held = std::max(held, CompositeValue(input, static_cast<size_t>(index)).Length());
    else if (b.control && !b.control->IsVector() && BindingActive(b)) held = std::max(held, input.ReadButton(*b.control));
  }
  // Evaluate clears this once actuation is 0. A key held during Enable therefore raises nothing
  // until it is let go and pressed again.
  ignoreUntilReleased_ = type_ != InputActionType::PassThrough && held > 0;
}

void InputAction::Disable() {
  if (!enabled_) return;
  // Taken before the phase is overwritten. A PassThrough action stays Performed after its first
  // change, so disabling it raises canceled even with its control at rest.
  bool active = phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
  enabled_ = false;
  pressed_ = false;
  needsCheck_ = false;
  ignoreUntilReleased_ = false;
  // Listeners get the last value in the context, while the action itself already reads as zero and
  // disabled.
  Vec2 last = value_;
  value_ = {};
  actuation_ = 0;
  phase_ = InputActionPhase::Disabled;
  if (active) {
    InputCallbackContext ctx{this, InputActionPhase::Canceled, {}, Engine::Current().time().unscaledTime, last};
    canceled.Raise(ctx);
  }
  map_->asset().DetachIfIdle();
}

bool InputAction::BindingActive(const InputBinding& b) const {
  const InputActionAsset& asset = map_->asset();
  if (asset.bindingMask && !b.InGroup(*asset.bindingMask)) return false;
  if (asset.devices && b.control) {
    const auto& list = *asset.devices;
    auto has = [&](InputDevice d) { return std::find(list.begin(), list.end(), d) != list.end(); };
    InputDevice d = b.control->device;
    // A Pointer binding stays active if the list holds the mouse, the touchscreen or the pointer
    // itself, so a list of only Touchscreen keeps it.
    if (d == InputDevice::Pointer ? !(has(InputDevice::Mouse) || has(InputDevice::Touchscreen) || has(d)) : !has(d))
      return false;
  }
  return true;
}

Vec2 InputAction::CompositeValue(const InputSystem& input, size_t index) const {
  const auto& bs = map_->bindings();
  float up = 0, down = 0, left = 0, right = 0;
  // Parts must directly follow their composite in the map; the first binding that is not a part
  // ends the run.
  for (size_t j = index + 1; j < bs.size() && bs[j].isPartOfComposite; ++j) {
    const InputBinding& part = bs[j];
    if (!part.control || !BindingActive(part)) continue;
    float v = input.ReadButton(*part.control);
    // When several parts share a direction, the strongest one counts.
    if (EqualsNoCase(part.name, "up")) up = std::max(up, v);
    else if (EqualsNoCase(part.name, "down")) down = std::max(down, v);
    else if (EqualsNoCase(part.name, "left")) left = std::max(left, v);
    else if (EqualsNoCase(part.name, "right")) right = std::max(right, v);
  }
  // Opposite directions cancel out. Up and right at 1 give (1, 1), which is scaled to about (0.71,
  // 0.71) so diagonals are no stronger than straight moves; shorter vectors keep their length.
  Vec2 v{right - left, up - down};
  return v.Length() > 1 ? v.Normalized() : v;
}

// The context takes value_ as it is now, so callers must store the new value first.
void InputAction::Notify(Event<const InputCallbackContext&>& event, InputActionPhase phase, const std::string& control,
                         double time) {
  InputCallbackContext ctx{this, phase, control, time, value_};
  event.Raise(ctx);
}

// Raises started, then performed unless the behavior is ReleaseOnly. The phase then stays at
// Performed, or Started for ReleaseOnly, until Release or Disable.
void InputAction::Press(const std::string& control, double time, std::uint64_t frame) {
  pressed_ = true;
  pressedFrame_ = frame;
  PressBehavior behavior = press ? press->behavior : PressBehavior::PressOnly;
  std::weak_ptr<char> alive = map_->asset().life_;
  phase_ = InputActionPhase::Started;
  Notify(started, phase_, control, time);
  // The lifetime test must come first: if a listener destroyed the asset, this action is gone too
  // and enabled_ may not be read.
  if (alive.expired() || !enabled_ || behavior == PressBehavior::ReleaseOnly) return;
  phase_ = InputActionPhase::Performed;
  performedFrame_ = frame;
  Notify(performed, phase_, control, time);
}

void InputAction::Release(const std::string& control, double time, std::uint64_t frame) {
  pressed_ = false;
  releasedFrame_ = frame;
  PressBehavior behavior = press ? press->behavior : PressBehavior::PressOnly;
  std::weak_ptr<char> alive = map_->asset().life_;
  // Only PressOnly ends with canceled; the other two behaviors perform on release instead.
  if (behavior == PressBehavior::PressOnly) {
    phase_ = InputActionPhase::Canceled;
    Notify(canceled, phase_, control, time);
  } else {
    phase_ = InputActionPhase::Performed;
    performedFrame_ = frame;
    Notify(performed, phase_, control, time);
  }
  // If a listener disabled the action, its Disabled phase must not be overwritten with Waiting.
  if (!alive.expired() && enabled_) phase_ = InputActionPhase::Waiting;
}

// Gathers two candidates in one pass: the strongest binding, used by Button and Value actions, and
// the first binding the changed control feeds, used by PassThrough and for the reported path.
void InputAction::Evaluate(const InputSystem& input, const InputControl* changed, std::uint64_t frame, double time) {
  if (!enabled_) return;
  const auto& bs = map_->bindings();
  Vec2 best;
  float bestMagnitude = 0;
  std::string bestPath;
  bool bound = false;
  Vec2 changedValue;
  std::string changedPath;
  bool changedIsVector = false;
  for (int index : bindings_) {
    const InputBinding& b = bs[static_cast<size_t>(index)];
    Vec2 v;
    bool affected = false;
    if (b.isComposite) {
      v = CompositeValue(input, static_cast<size_t>(index));
      // With no changed control this loop does not run, so a re-check marks nothing as affected.
      for (size_t j = static_cast<size_t>(index) + 1; changed && j < bs.size() && bs[j].isPartOfComposite; ++j)
        if (bs[j].control && BindingActive(bs[j]) && Affects(*bs[j].control, *changed)) affected = true;
    } else {
      if (!b.control || !BindingActive(b)) continue;
      v = b.control->IsVector() ? input.ReadVector(*b.control) : Vec2{input.ReadButton(*b.control), 0};
      affected = changed && Affects(*b.control, *changed);
    }
    float m = Magnitude(b, v);
    if (affected && !bound) {
      bound = true;
      changedValue = v;
      changedPath = b.isComposite ? b.name : b.path;
      changedIsVector = b.isComposite || b.control->IsVector();
    }
    // The empty-path test lets a binding at rest be chosen, so a path is available at zero too. On
    // equal magnitudes the earlier binding wins.
    if (m > bestMagnitude || bestPath.empty()) {
      bestMagnitude = m;
      best = v;
      bestPath = b.isComposite ? b.name : b.path;
    }
  }
  if (changed && !bound) return;  // not one of ours

  const float pressPoint = press ? press->pressPoint : 0.5f;
  // Releasing below the press point stops flicker around it. With 0.5 the release point is 0.375,
  // so a trigger easing back to 0.45 stays pressed.
  const float releasePoint = pressPoint * 0.75f;
  std::weak_ptr<char> alive = map_->asset().life_;

  if (type_ == InputActionType::PassThrough) {
    // Reports the value of the binding that changed, not the strongest, so a re-check without a
    // change has nothing to report.
    if (!changed) return;
    value_ = changedValue;
    actuation_ = changedIsVector ? changedValue.Length() : std::fabs(changedValue.x);
    // Vector changes perform but leave the pressed state as it was.
    if (!changedIsVector) {
      if (!pressed_ && actuation_ >= pressPoint) {
        pressed_ = true;
        pressedFrame_ = frame;
      } else if (pressed_ && actuation_ <= releasePoint) {
        pressed_ = false;
        releasedFrame_ = frame;
      }
    }
    phase_ = InputActionPhase::Performed;
    performedFrame_ = frame;
    Notify(performed, phase_, changedPath, time);
    return;
  }

  Vec2 old = value_;
  value_ = best;
  actuation_ = bestMagnitude;
  const std::string& path = changed ? changedPath : bestPath;
  // value_ is already updated here, so reading the action shows the held control while its notices
  // are withheld.
  if (ignoreUntilReleased_) {
    if (actuation_ == 0) ignoreUntilReleased_ = false;
    return;
  }
  const bool nowPressed = pressed_ ? actuation_ > releasePoint : actuation_ >= pressPoint;

  if (type_ == InputActionType::Button) {
    if (!pressed_ && nowPressed) Press(path, time, frame);
    else if (pressed_ && !nowPressed) Release(path, time, frame);
    return;
  }

  // A value action performs on every change while actuated and cancels at rest.
  if (!pressed_ && nowPressed) {
    pressed_ = true;
    pressedFrame_ = frame;
  } else if (pressed_ && !nowPressed) {
    pressed_ = false;
    releasedFrame_ = frame;
  }
  if (actuation_ > 0) {
    // Phases follow any actuation above 0, while pressed_ follows the press point: a stick at 0.2
    // starts and performs without counting as pressed.
    if (phase_ == InputActionPhase::Waiting) {
      phase_ = InputActionPhase::Started;
      Notify(started, phase_, path, time);
      if (alive.expired() || !enabled_) return;
      phase_ = InputActionPhase::Performed;
      performedFrame_ = frame;
      Notify(performed, phase_, path, time);
    } else if (!(old == value_)) {
      performedFrame_ = frame;
      Notify(performed, phase_, path, time);
    }
  } else if (phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed) {
    phase_ = InputActionPhase::Canceled;
    Notify(canceled, phase_, path, time);
    if (!alive.expired() && enabled_) phase_ = InputActionPhase::Waiting;
  }
}

// ------------------------------------------------------------------ map

InputActionMap::InputActionMap(InputActionAsset& asset, std::string name, std::string id)
    : asset_(&asset), name_(std::move(name)), id_(std::move(id)) {}

void InputActionMap::Enable() {
  for (auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
  for (auto& a : actions_) a->Disable();
}

bool InputActionMap::enabled() const {
  // Without this an empty map would pass the loop and count as enabled.
  if (actions_.empty()) return false;
  for (auto& a : actions_)
    if (!a->enabled()) return false;
  return true;
}

InputAction* InputActionMap::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
  // Names ignore case but ids must match exactly, and an empty id matches nothing.
  for (auto& a : actions_)
    if (EqualsNoCase(a->name(), nameOrId) || (!a->id().empty() && a->id() == nameOrId)) return a.get();
  if (throwIfNotFound)
    throw InputDescriptionError("input: no action '" + std::string(nameOrId) + "' in map '" + name_ + "'");
  return nullptr;
}

// ------------------------------------------------------------------ asset

InputActionAsset::~InputActionAsset() {
  // Unregistering here keeps the input system from holding a pointer to a destroyed asset.
  if (InputSystem* input = InputSystem::Find()) input->Unregister(this);
}

void InputActionAsset::Enable() {
  for (auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
  for (auto& m : maps_) m->Disable();
}

bool InputActionAsset::enabled() const {
  for (auto& m : maps_)
    for (auto& a : m->actions())
      if (a->enabled()) return true;
  return false;
}

void InputActionAsset::Attach() { InputSystem::Get().Register(this); }

void InputActionAsset::DetachIfIdle() {
  // One enabled action in any map is enough to keep the asset registered.
  if (enabled()) return;
  if (InputSystem* input = InputSystem::Find()) input->Unregister(this);
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId, bool throwIfNotFound) const {
  for (auto& m : maps_)
    if (EqualsNoCase(m->name(), nameOrId) || (!m->id().empty() && m->id() == nameOrId)) return m.get();
  if (throwIfNotFound) throw InputDescriptionError("input: no action map '" + std::string(nameOrId) + "'");
  return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view path, bool throwIfNotFound) const {
  // Splits at the first slash: "Player/Move" looks for Move in the map Player only.
  size_t slash = path.find('/');
  if (slash != std::string_view::npos) {
    InputActionMap* map = FindActionMap(path.substr(0, slash), throwIfNotFound);
    return map ? map->FindAction(path.substr(slash + 1), throwIfNotFound) : nullptr;
  }
  // Each map is searched without throwing, so a miss moves on to the next and only a miss in all
  // of them can throw.
  for (auto& m : maps_)
    if (InputAction* a = m->FindAction(path)) return a;
  if (throwIfNotFound) throw InputDescriptionError("input: no action '" + std::string(path) + "'");
  return nullptr;
}

int InputActionAsset::FindControlSchemeIndex(std::string_view name) const {
  for (size_t i = 0; i < schemes_.size(); ++i)
    if (EqualsNoCase(schemes_[i].name, name)) return static_cast<int>(i);
  return -1;
}

// Compares addresses and never dereferences the argument.
bool InputActionAsset::Contains(const InputAction* action) const {
  if (!action) return false;
  for (auto& m : maps_)
    for (auto& a : m->actions())
      if (a.get() == action) return true;
  return false;
}

// The maps keep ownership, so these pointers last only as long as the asset.
std::vector<InputAction*> InputActionAsset::Actions() const {
  std::vector<InputAction*> out;
  for (auto& m : maps_)
    for (auto& a : m->actions()) out.push_back(a.get());
  return out;
}

int InputActionAsset::FindBinding(std::string_view group, InputAction** action) const {
  for (auto& m : maps_) {
    const auto& bs = m->bindings();
    for (size_t i = 0; i < bs.size(); ++i) {
      if (!bs[i].InGroup(group)) continue;
      // The returned index counts within this binding's own map. The action can be null even with
      // a valid index, if the binding names no action in that map.
      if (action) *action = m->FindAction(bs[i].action);
      return static_cast<int>(i);
    }
  }
  if (action) *action = nullptr;
  return -1;
}

}  // namespace engine

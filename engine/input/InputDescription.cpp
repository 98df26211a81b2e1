// Reads the JSON description of an input action asset:
//   {"name": "...", "maps": [{"name", "id", "actions": [{"name", "id", "type", "expectedControlType",
//    "interactions", "processors", "initialStateCheck"}], "bindings": [{"name", "id", "path",
//    "interactions", "processors", "groups", "action", "isComposite", "isPartOfComposite"}]}],
//    "controlSchemes": [{"name", "bindingGroup", "devices": [{"devicePath", "isOptional"}]}]}
// Groups are separated by ';'. A composite binding's path is its kind ("2DVector"); its parts
// ("up", "down", "left", "right") follow it.
#include <nlohmann/json.hpp>

#include <cctype>
#include <string>

#include "engine/input/InputAction.h"

namespace engine {

namespace {
using json = nlohmann::json;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// Every rule broken in the description ends here, so callers have one exception type to catch.
// Being noreturn, it also lets code after a failed check rely on that check.
[[noreturn]] void Fail(const std::string& message) { throw InputDescriptionError("input description: " + message); }

// A missing key and a null value count as the same thing: an empty string, or a failure when
// required. A required value may still be "", so callers that need real text test for that
// themselves.
std::string String(const json& obj, const char* key, const std::string& where, bool required = false) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) {
    if (required) Fail(where + " has no \"" + key + "\"");
    return {};
  }
  if (!it->is_string()) Fail(where + ": \"" + key + "\" is not a string");
  return it->get<std::string>();
}

bool Bool(const json& obj, const char* key, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return false;
  if (!it->is_boolean()) Fail(where + ": \"" + key + "\" is not true or false");
  return it->get<bool>();
}

const json& Array(const json& obj, const char* key, const std::string& where) {
  // The function returns a reference, so the empty list must outlive the call. Otherwise the
  // result points into obj, which the caller has to keep alive.
  static const json empty = json::array();
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return empty;
  if (!it->is_array()) Fail(where + ": \"" + key + "\" is not a list");
  return *it;
}

// "Press", "Press(behavior=2)", "Press(pressPoint=0.4,behavior=0)"; empty for none.
std::optional<PressInteraction> ParseInteractions(const std::string& text, const std::string& where) {
  std::string t = Trim(text);
  if (t.empty()) return std::nullopt;
  std::string name = t;
  std::string args;
  size_t open = t.find('(');
  if (open != std::string::npos) {
    // Once a parenthesis is opened, the text must end with the closing one, because the next lines
    // cut off the last character unseen.
    if (t.back() != ')') Fail(where + ": malformed interactions \"" + text + "\"");
    name = Trim(t.substr(0, open));
    // For "Press(behavior=2)" open is 5 and the size 17, which leaves the 10 characters
    // "behavior=2".
    args = t.substr(open + 1, t.size() - open - 2);
  }
  // Only a single press is understood. A list such as "Press,Hold" is compared as one name and
  // fails.
  if (Lower(name) != "press") Fail(where + ": unknown interaction \"" + name + "\"");
  PressInteraction press;
  size_t start = 0;
  // Stopping on a blank remainder lets "Press()" keep the defaults and allows a trailing comma. In
  // "pressPoint=0.4,behavior=0" the comma is at 14, so the second round starts at 15. An empty
  // item between two commas still fails, as it has no '='.
  while (start <= args.size() && !Trim(args.substr(start)).empty()) {
    size_t comma = args.find(',', start);
    std::string item = Trim(args.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    size_t eq = item.find('=');
    if (eq == std::string::npos) Fail(where + ": malformed interaction parameter \"" + item + "\"");
    std::string key = Lower(Trim(item.substr(0, eq)));
    std::string value = Trim(item.substr(eq + 1));
    // std::stoi and std::stof throw invalid_argument or out_of_range, both of them logic_errors.
    // The range checks throw the same kind, so text that is no number and a number out of range
    // end in one message.
    try {
      size_t used = 0;
      if (key == "behavior") {
        int b = std::stoi(value, &used);
        // stoi stops at the first character it cannot use, so comparing used with the length is
        // what rejects "2x". The range 0 to 2 must hold before the cast to the enum.
        if (used != value.size() || b < 0 || b > 2) throw std::invalid_argument("range");
        press.behavior = static_cast<PressBehavior>(b);
      } else if (key == "presspoint") {
        float p = std::stof(value, &used);
        // Written as a negated range so that NaN, which fails every comparison, is rejected too.
        if (used != value.size() || !(p > 0 && p <= 1)) throw std::invalid_argument("range");
        press.pressPoint = p;
      } else {
        Fail(where + ": unknown press parameter \"" + key + "\"");
      }
    } catch (const std::logic_error&) {
      Fail(where + ": bad value \"" + value + "\" for press parameter \"" + key + "\"");
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return press;
}

// Blank entries are dropped, so "A; ;B;" gives "A" and "B", and empty text gives an empty list.
// Names keep their case and order, and duplicates stay.
std::vector<std::string> SplitGroups(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t semi = text.find(';', start);
    std::string g = Trim(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    if (!g.empty()) out.push_back(g);
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return out;
}

// Case and spaces are ignored, so "2D Vector" and "2DVector" are the same kind.
bool IsVectorComposite(const std::string& path) {
  std::string p = Lower(path);
  std::string compact;
  for (char c : p)
    if (c != ' ') compact += c;
  return compact == "2dvector" || compact == "vector2" || compact == "dpad";
}
}  // namespace

// Builds the asset in one pass: maps first, each with its actions before its bindings, then the
// control schemes. Bindings name actions, so the actions must already be there to be found. The
// asset stays in a local unique_ptr until the end, so a failure anywhere discards it whole and no
// caller receives a half-filled one.
class InputDescriptionReader {
 public:
  static std::unique_ptr<InputActionAsset> Read(std::string_view text) {
    json root;
    try {
      // The library's own exceptions are turned into InputDescriptionError, so TryFromJson can
      // report malformed JSON like any other failure.
      root = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
      Fail(std::string("malformed JSON: ") + e.what());
    }
    if (!root.is_object()) Fail("the description is not a JSON object");
    auto asset = std::make_unique<InputActionAsset>();
    asset->name = String(root, "name", "the asset");
    // Only a missing key is refused here. A null or empty "maps" passes and gives an asset without
    // maps.
    if (!root.contains("maps")) Fail("the asset has no \"maps\"");
    for (const json& m : Array(root, "maps", "the asset")) ReadMap(*asset, m);
    for (const json& s : Array(root, "controlSchemes", "the asset")) ReadScheme(*asset, s);
    return asset;
  }

 private:
  static void ReadMap(InputActionAsset& asset, const json& m) {
    if (!m.is_object()) Fail("a map is not an object");
    std::string name = String(m, "name", "a map", true);
    if (name.empty()) Fail("a map has an empty name");
    // The new map joins the asset only at the end of this function, so the search sees just the
    // maps before it.
    if (asset.FindActionMap(name)) Fail("two maps are named \"" + name + "\"");
    auto map = std::make_unique<InputActionMap>(asset, name, String(m, "id", "map \"" + name + "\""));
    const std::string where = "map \"" + name + "\"";
    for (const json& a : Array(m, "actions", where)) {
      if (!a.is_object()) Fail(where + ": an action is not an object");
      std::string actionName = String(a, "name", where + ": an action", true);
      if (actionName.empty()) Fail(where + ": an action has an empty name");
      if (map->FindAction(actionName)) Fail(where + ": two actions are named \"" + actionName + "\"");
      const std::string aw = where + ", action \"" + actionName + "\"";
      std::string type = Lower(String(a, "type", aw));
      // Left unset on purpose: each branch either assigns it or calls Fail, which does not return.
      // An absent type means Value.
      InputActionType t;
      if (type == "button") t = InputActionType::Button;
      else if (type == "value" || type.empty()) t = InputActionType::Value;
      else if (type == "passthrough") t = InputActionType::PassThrough;
      else Fail(aw + ": unknown type \"" + String(a, "type", aw) + "\"");
      auto action = std::make_unique<InputAction>(*map, actionName, String(a, "id", aw), t);
      action->expectedControlType = String(a, "expectedControlType", aw);
      action->initialStateCheck = Bool(a, "initialStateCheck", aw);
      // This is only the starting value; a binding further down that has its own interactions
      // replaces it.
      action->press = ParseInteractions(String(a, "interactions", aw), aw);
      if (!Trim(String(a, "processors", aw)).empty()) Fail(aw + ": processors are not supported");
      map->actions_.push_back(std::move(action));
    }
    const json& bindings = Array(m, "bindings", where);
    // Index in bindings_ of the composite that the next parts belong to, or -1 when a part may not
    // come next.
    int lastComposite = -1;
    for (size_t i = 0; i < bindings.size(); ++i) {
      const json& b = bindings[i];
      const std::string bw = where + ", binding " + std::to_string(i);
      if (!b.is_object()) Fail(bw + " is not an object");
      InputBinding binding;
      binding.id = String(b, "id", bw);
      binding.name = String(b, "name", bw);
      binding.path = String(b, "path", bw);
      binding.interactions = String(b, "interactions", bw);
      binding.processors = String(b, "processors", bw);
      binding.action = String(b, "action", bw);
      binding.groups = SplitGroups(String(b, "groups", bw));
      binding.isComposite = Bool(b, "isComposite", bw);
      binding.isPartOfComposite = Bool(b, "isPartOfComposite", bw);
      if (!Trim(binding.processors).empty()) Fail(bw + ": processors are not supported");
      if (binding.isComposite && binding.isPartOfComposite) Fail(bw + " is both a composite and a part of one");
      // The place this binding will take when it is pushed at the end of the round. Actions and
      // lastComposite store this index, not a pointer, so it stays right while the vector grows.
      const int index = static_cast<int>(map->bindings_.size());
      InputAction* action = nullptr;
      if (binding.isPartOfComposite) {
        if (lastComposite < 0) Fail(bw + " (\"" + binding.name + "\") is a composite part with no composite before it");
        // This reference is good only until bindings_ grows, which happens after its last use in
        // this round.
        const InputBinding& composite = map->bindings_[static_cast<size_t>(lastComposite)];
        // Parts may leave out the action: under a composite for "Move", an "up" part with an empty
        // action becomes one for "Move". A part that names an action must name the same one,
        // ignoring case.
        if (binding.action.empty()) binding.action = composite.action;
        if (Lower(binding.action) != Lower(composite.action))
          Fail(bw + ": a part of \"" + composite.name + "\" names another action, \"" + binding.action + "\"");
        std::string part = Lower(binding.name);
        if (part != "up" && part != "down" && part != "left" && part != "right")
          Fail(bw + ": unknown composite part \"" + binding.name + "\"");
      } else {
        // Any binding that is not a part closes the open composite, so parts must follow it
        // without a break. If this binding is itself a composite, it is opened again below.
        lastComposite = -1;
        if (binding.action.empty()) Fail(bw + " (\"" + binding.path + "\") names no action");
        action = map->FindAction(binding.action);
        if (!action) Fail(bw + " (\"" + binding.path + "\") names action \"" + binding.action + "\", which " + where + " does not have");
      }
      if (binding.isComposite) {
        // A composite's path is a kind and not a control, so it must not reach ParseControlPath,
        // which would reject it.
        if (!IsVectorComposite(binding.path)) Fail(bw + ": unknown composite \"" + binding.path + "\"");
        if (binding.name.empty()) binding.name = binding.path;
        lastComposite = index;
      } else if (!binding.path.empty()) {
        // An empty path skips this step and is accepted, while text that names no control is an
        // error.
        binding.control = ParseControlPath(binding.path);
        if (!binding.control) Fail(bw + ": unknown control path \"" + binding.path + "\"");
      }
      if (!Trim(binding.interactions).empty()) {
        // A binding's press interaction applies to its action.
        std::optional<PressInteraction> press = ParseInteractions(binding.interactions, bw);
        // Parts have no action pointer, so theirs is looked up by the name they gave or inherited.
        // When several bindings of one action carry interactions, the last in the list wins.
        InputAction* owner = action ? action : map->FindAction(binding.action);
        if (owner && press) owner->press = press;
      }
      // Parts are left out here. With a composite at 0, its parts at 1 to 4 and a plain binding at
      // 5, the action lists 0 and 5; the parts are found by their place after the composite.
      if (action) action->bindings_.push_back(index);
      map->bindings_.push_back(std::move(binding));
    }
    asset.maps_.push_back(std::move(map));
  }

  static void ReadScheme(InputActionAsset& asset, const json& s) {
    if (!s.is_object()) Fail("a control scheme is not an object");
    InputControlScheme scheme;
    scheme.name = String(s, "name", "a control scheme", true);
    const std::string where = "control scheme \"" + scheme.name + "\"";
    scheme.bindingGroup = String(s, "bindingGroup", where);
    // Without a group of its own, a scheme uses its name as the group.
    if (scheme.bindingGroup.empty()) scheme.bindingGroup = scheme.name;
    for (const json& d : Array(s, "devices", where)) {
      if (!d.is_object()) Fail(where + ": a device is not an object");
      std::string path = String(d, "devicePath", where, true);
      // The device may be written with or without angle brackets.
      std::optional<InputDevice> device = ParseDevice(path);
      if (!device) Fail(where + ": unknown device \"" + path + "\"");
      scheme.devices.push_back({*device, Bool(d, "isOptional", where)});
    }
    asset.schemes_.push_back(std::move(scheme));
  }
};

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text) {
  return InputDescriptionReader::Read(text);
}

// Only description errors become a null result; other exceptions, such as running out of memory,
// still reach the caller. The error text may be null and is left untouched on success.
std::unique_ptr<InputActionAsset> InputActionAsset::TryFromJson(std::string_view text, std::string* error) {
  try {
    return InputDescriptionReader::Read(text);
  } catch (const InputDescriptionError& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

}  // namespace engine

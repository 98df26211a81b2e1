/*
 * Wires the settings rows to the UI manager: a row's change goes to ChangeSetting with its key,
 * and closing plays a clip and shows the previous window. Setup stores the manager before
 * collecting the rows, since SetupContent reads each toggle's initial value from it.
 */
#include "game/settings/SettingsWindow.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/screens/UIManager.h"
#include "game/settings/SettingsContent.h"

namespace game {

void SettingsWindow::Setup(UIManager& uiManager) {
  _uiManager = &uiManager;
  buttons_.Add(_closeButton, [this] { ContinueGame(); });
  SetupContent();
}

void SettingsWindow::SetupContent() {
  rows_.clear();
  for (SettingsContent* row : gameObject()->GetComponentsInChildren<SettingsContent>(false)) {
    // A button row has no state, and its Setup does not read the value passed.
    bool initial = row->IsToggle() ? _uiManager->GetSettingsValue(row->Key()) : true;
    if (!row->Setup(initial)) {
      engine::Log::Error("SettingsWindow: the row \"" + row->Key() + "\" has neither a toggle nor a button; skipped");
      continue;
    }
    rows_.emplace_back(row);
    // Connecting after row->Setup keeps the initial state raised by a toggle from reaching
    // ChangeSetting as if the player had made it. Run Teardown before setting up again, since
    // connections_ keeps the earlier entries.
    connections_.Add(row->OnClick.Connect([this](std::string key) { OnButtonClick(key); }));
    connections_.Add(row->StateChanged.Connect([this](std::string key, bool v) { OnStateChange(key, v); }));
  }
}

void SettingsWindow::OnButtonClick(const std::string&) {}

void SettingsWindow::OnStateChange(const std::string& key, bool value) {
  if (_uiManager) _uiManager->ChangeSetting(key, value);
}

void SettingsWindow::ContinueGame() {
  PlayClip(_audioClip);
  if (_uiManager) _uiManager->ShowPreviousWindow();
}

std::vector<SettingsContent*> SettingsWindow::Rows() const {
  std::vector<SettingsContent*> out;
  for (const auto& ref : rows_)
    if (SettingsContent* r = ref.Get()) out.push_back(r);
  return out;
}

void SettingsWindow::Teardown() {
  connections_.Clear();
  buttons_.RemoveAll();
  rows_.clear();
}

}  // namespace game

/*
 * Gathers the skin items at set-up and refreshes them from the skin controller's data on each
 * OnShowing. A click goes from the item through OnButtonClick to ChangeSkin, which refuses a
 * locked skin.
 */
#include "game/skins/ShopWindow.h"

#include "engine/GameObject.h"
#include "game/screens/UIManager.h"
#include "game/skins/ButtonSkin.h"
#include "game/skins/SkinController.h"

namespace game {

void ShopWindow::Setup(UIManager& uiManager) {
  _uiManager = &uiManager;
  buttons_.Add(_closeButton, [this] { ContinueGame(); });
  SetupContent();
  // Progress can change between visits, so it is read on showing and not during set-up.
  connections_.Add(OnShowing.Connect([this] { UpdateSkinButton(); }));
}

void ShopWindow::SetupContent() {
  _buttonSkins.clear();
  for (ButtonSkin* item : gameObject()->GetComponentsInChildren<ButtonSkin>(false)) {
    _buttonSkins.emplace_back(item);
    connections_.Add(item->OnClick.Connect([this](int n) { OnButtonClick(n); }));
  }
}

void ShopWindow::UpdateSkinButton() {
  if (!_uiManager) return;
  const Skins& skins = _uiManager->SkinController().SkinData();
  for (const auto& ref : _buttonSkins) {
    ButtonSkin* item = ref.Get();
    if (!item) continue;
    int key = item->Key();
    // The key is scene data, so it is checked before indexing; a key such as -1 shows progress 0.
    item->Setup(key >= 0 && key < Skins::kCount ? skins.Progress[key] : 0);
  }
}

void ShopWindow::OnButtonClick(int numSkin) {
  if (_uiManager) _uiManager->SkinController().ChangeSkin(numSkin);
}

void ShopWindow::ContinueGame() {
  PlayClip(_audioClip);
  if (_uiManager) _uiManager->ShowPreviousWindow();
}

std::vector<ButtonSkin*> ShopWindow::Items() const {
  std::vector<ButtonSkin*> out;
  // Items destroyed since set-up are left out, so the result can be shorter than _buttonSkins.
  for (const auto& ref : _buttonSkins)
    if (ButtonSkin* b = ref.Get()) out.push_back(b);
  return out;
}

void ShopWindow::Teardown() {
  connections_.Clear();
  buttons_.RemoveAll();
  _buttonSkins.clear();
}

}  // namespace game

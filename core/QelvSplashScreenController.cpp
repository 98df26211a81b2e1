/*
 * Instantiates the configured window template when the component starts, unless its name is empty.
 */
#include "core/QelvSplashScreenController.h"

#include "engine/Templates.h"

namespace core {

void QelvSplashScreenController::OnStart() {
  if (!_windowLoadedTemplate.empty()) engine::Templates::Instantiate(_windowLoadedTemplate);
}

}  // namespace core

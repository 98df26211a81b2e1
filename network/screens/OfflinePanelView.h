// The offline panel as real UI under the package's canvas: a backdrop over the game, the
// message, the TRY AGAIN button and the spinner shown while it checks, wired into the
// probe's controller. Starts hidden.
#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace network {

class InternetController;

engine::GameObject* BuildOfflinePanel(engine::Transform& canvas, InternetController& controller);

}  // namespace network

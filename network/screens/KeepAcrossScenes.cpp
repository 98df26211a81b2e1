/*
 * Passes its own object to the engine's scene-survival call when created.
 */
#include "network/screens/KeepAcrossScenes.h"

#include "engine/GameObject.h"

namespace network {

void KeepAcrossScenes::OnCreate() { engine::KeepAcrossScenes(gameObject()); }

}  // namespace network

// A level-editing tool: replaces, on the voxels below its object, each of the reference
// materials by a new one. TVoxel is the voxel component type; the game names the tool for its
// own voxels (using SwapMaterial = SwapMaterialFor<Voxel>).
#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/MeshRenderer.h"

namespace game {

template <typename TVoxel>
class SwapMaterialFor : public engine::Component {
 public:
  std::vector<engine::render::MaterialPtr> _references;
  engine::render::MaterialPtr _newMaterial;
  int _count = 0;

  // Counts from 0: for each voxel among the active descendants that has a mesh renderer, and
  // each reference in order, a renderer whose shared material is that reference gets the new
  // material and the count grows by one. Logs "swap material - " and the count.
  void Swap() {
    _count = 0;
    for (TVoxel* voxel : gameObject()->template GetComponentsInChildren<TVoxel>(false)) {
      auto* renderer = voxel->gameObject()->template GetComponent<engine::render::MeshRenderer>();
      if (!renderer) continue;
      for (const auto& reference : _references) {
        if (renderer->sharedMaterial() == reference) {
          renderer->SetSharedMaterial(_newMaterial);
          ++_count;
        }
      }
    }
    engine::Log::Info("swap material - " + std::to_string(_count));
  }
};

}  // namespace game

/*
 * Supplies the link template and configures a chain that uses it. The two meet only through the
 * template's name, so registration must precede the chain's start, which logs an error for an
 * unknown template.
 */
#include "game/view/SlingshotBand.h"

#include "engine/Templates.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace game {

void RegisterSlingshotBandTemplate() {
  auto& library = engine::render::MaterialLibrary::Shared();
  // A second call keeps the material that is already registered under this name.
  if (!library.Contains(kBandMaterial)) {
    auto material = std::make_shared<engine::render::Material>(kBandMaterial);
    material->SetColor(engine::render::kColorProperty, {0.16f, 0.12f, 0.10f, 1});
    library.Register(material);
  }
  engine::Templates::Register(kBandLinkTemplate, [](engine::GameObject& root) {
    // A link is a short cylinder along its own y axis, which the chain turns onto the curve.
    auto* link = engine::GameObject::Create("Link", &root.transform());
    link->transform().SetLocalScale({0.03f, kBandLinkSize, 0.03f});
    // Half a link, 0.025, along the negative y that is the chain's default _linkForward.
    link->transform().SetLocalPosition({0, -kBandLinkSize / 2, 0});
    link->AddComponent<engine::render::MeshRenderer>(engine::render::Mesh::Cylinder(12),
                                                     engine::render::MaterialLibrary::Shared().Find(kBandMaterial));
  });
}

ChainController* MakeSlingshotBand(engine::Transform* parent, engine::GameObject* forkTip, engine::GameObject* pouch) {
  engine::GameObject* band = engine::GameObject::Create("Band", parent);
  auto* chain = band->AddComponent<ChainController>();
  chain->_startChain = forkTip;
  chain->_endChain = pouch;
  chain->_linkTemplate = kBandLinkTemplate;
  chain->_numberOfLinks = kBandLinks;
  // Twelve links of 0.05 make a band 0.6 long; pulled farther, it hangs straight.
  chain->_linkSize = kBandLinkSize;
  return chain;
}

}  // namespace game

/*
 * Ties a graphic to its rectangle: creation adds a RectTransform when the object has none, and
 * later lookups go through the same call.
 */
#include "engine/ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::OnCreate() { RectTransform::Require(*gameObject()); }

RectTransform& Graphic::rectTransform() { return RectTransform::Require(*gameObject()); }

const RectTransform& Graphic::rectTransform() const { return RectTransform::Require(*gameObject()); }

Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

}  // namespace engine

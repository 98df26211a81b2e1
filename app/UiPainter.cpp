/*
 * Turns the UI's collected draw items into calls on the renderer's 2D draw list. Constructing the
 * painter installs the sprite-name check and connects the paint function to the renderer's UI
 * signal; from then on each signal walks the items in order. Pictures live in one process-wide
 * table behind a mutex, shared by registration, the name check and painting, so they can be
 * registered without a painter.
 */
#include "app/UiPainter.h"

#include <map>
#include <mutex>

#include "engine/render/DrawList2D.h"
#include "engine/render/Font.h"
#include "engine/render/GeneratedArt.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Ui.h"

namespace app {

namespace er = engine::render;

namespace {
// Hold the mutex for every access to the map.
struct Sprites {
  std::mutex mutex;
  std::map<std::string, er::Sprite> byName;
};
// Created on first use, so a registration made early in start-up still finds a constructed table.
Sprites& TheSprites() {
  static Sprites s;
  return s;
}

// Copies the sprite into the caller's scratch, so the result stays usable after the lock is
// released even if the name is registered again. It holds until the next call with the same
// scratch. An empty or unknown name gives null.
const er::Sprite* FindSprite(const std::string& name, er::Sprite& scratch) {
  if (name.empty()) return nullptr;
  // Generated art is looked up first, so a picture registered under one of its names is not drawn.
  if (auto kind = er::GeneratedArt::FromName(name)) {
    scratch = er::GeneratedArt::GetSprite(*kind);
    return &scratch;
  }
  Sprites& s = TheSprites();
  std::lock_guard lock(s.mutex);
  auto it = s.byName.find(name);
  if (it == s.byName.end()) return nullptr;
  scratch = it->second;
  return &scratch;
}

er::Rect ToRender(const engine::Rect& r) { return {r.x, r.y, r.width, r.height}; }
er::Affine2D ToRender(const engine::UiAffine& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

er::FillMethod Fill(const engine::UiDrawItem& item) {
  if (item.imageType != engine::ImageType::Filled) return er::FillMethod::None;
  switch (item.fillMethod) {
    case engine::FillMethod::Horizontal: return er::FillMethod::Horizontal;
    case engine::FillMethod::Vertical: return er::FillMethod::Vertical;
    case engine::FillMethod::Radial360: return er::FillMethod::Radial360;
  }
  return er::FillMethod::None;
}

// Relies on the anchors being numbered row by row from the top left, three to a row: 5 gives the
// middle row, and 5 % 3 = 2 gives the right column.
void Align(engine::TextAnchor anchor, er::TextStyle& style) {
  int i = static_cast<int>(anchor);
  style.valign = i < 3 ? er::TextVAlign::Top : (i < 6 ? er::TextVAlign::Middle : er::TextVAlign::Bottom);
  int column = i % 3;
  style.align = column == 0 ? er::TextAlign::Left : (column == 1 ? er::TextAlign::Center : er::TextAlign::Right);
}

void Paint(er::DrawList2D& list) {
  std::shared_ptr<er::Font> font = er::Font::Default();
  er::Sprite scratch;
  for (const engine::UiDrawItem& item : engine::Ui::CollectDrawList()) {
    // The clip is pushed and popped around each single item, so it can't reach the next one.
    if (item.clip) list.PushClip(ToRender(*item.clip));
    engine::Color color = item.color;
    // Alphas multiply: a colour at 0.5 under a group at 0.5 draws at 0.25.
    color.a *= item.alpha;
    if (item.kind == engine::UiDrawKind::Image) {
      er::ImageStyle style;
      style.color = color;
      // A filled image is drawn as a simple one; the fill settings below cut it down.
      style.kind = item.imageType == engine::ImageType::Sliced ? er::ImageKind::Sliced : er::ImageKind::Simple;
      style.fill = Fill(item);
      style.fillAmount = item.fillAmount;
      style.fillOrigin = item.fillOrigin;
      style.clockwise = item.fillClockwise;
      style.uvOffset = item.uvOffset;
      style.uvScale = item.uvScale;
      // Sliced borders keep a sensible size on the portrait reference scaled to the window.
      style.borderScale = std::max(0.1f, std::abs(item.toScreen.a)) * 0.5f;
      list.DrawImage(FindSprite(item.sprite, scratch), ToRender(item.localRect), ToRender(item.toScreen), style);
    } else if (font && !item.text.empty()) {
      er::TextStyle style;
      style.size = static_cast<float>(item.fontSize);
      style.color = color;
      style.wrap = item.wrap;
      style.lineSpacing = item.lineSpacing;
      Align(item.alignment, style);
      list.DrawText(*font, item.text, ToRender(item.localRect), style, ToRender(item.toScreen));
    }
    if (item.clip) list.PopClip();
  }
}
}  // namespace

// The paint function captures nothing from the painter; the member connection ties its calls to
// the painter's lifetime.
UiPainter::UiPainter(er::SceneRenderer& renderer) {
  InstallCatalogue();
  connection_ = renderer.drawUi.Connect([](er::DrawList2D& list) { Paint(list); });
}

void UiPainter::RegisterSprite(const std::string& name, const er::Image& image) {
  // The texture is made before the lock is taken, which keeps the locked part down to the map
  // update.
  auto texture = std::make_shared<er::Texture>(name, image, er::TextureWrap::Clamp, er::TextureFilter::Linear, false);
  Sprites& s = TheSprites();
  std::lock_guard lock(s.mutex);
  s.byName[name] = er::Sprite::FromTexture(std::move(texture));
}

void UiPainter::InstallCatalogue() {
  engine::Image::SetSpriteCatalogue([](std::string_view name) {
    // Must accept the same names that the painter's lookup can resolve, so keep the two in step.
    if (er::GeneratedArt::FromName(name)) return true;
    Sprites& s = TheSprites();
    std::lock_guard lock(s.mutex);
    return s.byName.count(std::string(name)) > 0;
  });
}

}  // namespace app

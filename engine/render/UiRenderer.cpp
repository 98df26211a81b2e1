/*
 * Turns UI draw items and immediate-mode labels into DrawImage and DrawText calls on the 2D list.
 * DrawItem sets up clip and alpha around each item and hands it to the image or text path; images
 * look their sprite up by name in UiSprites, while texts get their face from FontFor. Measure asks
 * FontFor too, so a text is measured with the face it is drawn in. Loaded faces are shared by all
 * renderers of a run behind a mutex, while the record of missing sprites belongs to each renderer.
 */
#include "engine/render/UiRenderer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>

#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/render/UiSprites.h"

namespace engine::render {

namespace {

constexpr float kFontBakeSize = 48;

// Font names become file names: letters and digits only, so no name reaches outside the
// font folder.
bool PlainFontName(std::string_view name) {
  return !name.empty() && name.size() <= 64 &&
         std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Tries the files in order of preference, so a bold request falls back to the regular face when
// the bold file is missing or fails to load. Returns null when no candidate loads; FontFor then
// substitutes the default. The name goes straight into a path, so it must have passed
// PlainFontName.
std::shared_ptr<Font> LoadFace(std::string_view name, FontStyle style) {
  const std::filesystem::path folder = std::filesystem::path(kDefaultFontPath).parent_path();
  std::vector<std::string> files;
  if (style == FontStyle::Bold) files.push_back(std::string(name) + "-Bold.ttf");
  files.push_back(std::string(name) + ".ttf");
  for (const std::string& file : files) {
    const std::filesystem::path path = folder / file;
    // The default font's own file gives the shared default face instead of loading a second copy
    // of it.
    if (path == kDefaultFontPath) return Font::Default();
    // With an error code, a failed file check counts as a missing file and does not throw.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    std::string error;
    if (auto font = Font::Load(path, kFontBakeSize, error)) return font;
    Log::Warning("UI font " + path.string() + ": " + error);
  }
  return nullptr;
}

// A TextAnchor joins both directions in one value; this takes the horizontal half and VerticalOf
// the vertical, so LowerRight becomes Right and Bottom. Values not listed fall to Left here and to
// Top there.
TextAlign HorizontalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter: return TextAlign::Center;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight: return TextAlign::Right;
    default: return TextAlign::Left;
  }
}

TextVAlign VerticalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight: return TextVAlign::Middle;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight: return TextVAlign::Bottom;
    default: return TextVAlign::Top;
  }
}

render::FillMethod FillOf(engine::FillMethod m) {
  switch (m) {
    case engine::FillMethod::Vertical: return render::FillMethod::Vertical;
    case engine::FillMethod::Radial360: return render::FillMethod::Radial360;
    default: return render::FillMethod::Horizontal;
  }
}

Rect ToRect(const engine::Rect& r) { return {r.x, r.y, r.width, r.height}; }

// The sprite's shape inside the rectangle, shrunk about the pivot (the local origin) along
// the axis where the rectangle is too long.
Rect PreservingAspect(const Rect& r, Vec2 spriteSize) {
  // A size of zero or less has no usable ratio, as with a sprite without a texture, whose
  // PixelSize is 0 by 0; the rectangle is then kept as it is.
  if (spriteSize.x <= 0 || spriteSize.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  const float sprite = spriteSize.x / spriteSize.y, rect = r.width / r.height;
  Rect out = r;
  if (rect > sprite) {
    // Scaling the offset along with the size keeps the pivot in place. A square sprite in a
    // rectangle with x -100, width 200 and height 100 gives k = 1 / 2, so x becomes -50 and width
    // 100, still centred on the origin.
    const float k = sprite / rect;
    out.x *= k;
    out.width *= k;
  } else {
    const float k = rect / sprite;
    out.y *= k;
    out.height *= k;
  }
  return out;
}

}  // namespace

namespace {
// The run's faces by name and style (a missing one maps to the default font, reported once).
struct FontFaceRun {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Font>, std::less<>> faces;
};
}  // namespace

std::shared_ptr<Font> UiRenderer::FontFor(std::string_view name, FontStyle style) {
  if (name.empty() || (name == "DejaVuSans" && style == FontStyle::Normal)) return Font::Default();
  // A slash cannot occur in a name that PlainFontName accepts, so the style suffix cannot make two
  // loadable names share a key.
  const std::string key = std::string(name) + (style == FontStyle::Bold ? "/bold" : "/normal");
  auto& run = RunState<FontFaceRun>();
  std::mutex& mutex = run.mutex;
  auto& faces = run.faces;
  {
    std::lock_guard lock(mutex);
    if (auto it = faces.find(key); it != faces.end()) return it->second;
  }
  // Loading happens outside the lock, so a slow file read does not hold up other threads asking
  // for faces that are already there.
  std::shared_ptr<Font> font = PlainFontName(name) ? LoadFace(name, style) : nullptr;
  if (!font) {
    Log::Warning("UI: no font \"" + std::string(name) + "\"; texts in it use the default font");
    font = Font::Default();
  }
  std::lock_guard lock(mutex);
  // Another thread may have stored the same key in the meantime; emplace then keeps the earlier
  // face and all callers get that one. A null default is stored as well, so a failed lookup is not
  // tried again under this key.
  return faces.emplace(key, std::move(font)).first->second;
}

Vec2 UiRenderer::Measure(const Text& text, float maxWidth) {
  std::shared_ptr<Font> font = FontFor(text.font, text.fontStyle);
  if (!font || text.fontSize <= 0) return {0, 0};
  // A text that does not wrap passes 0 in place of the width limit.
  return font->Measure(text.text, static_cast<float>(text.fontSize), text.wrap ? maxWidth : 0, text.lineSpacing);
}

void UiRenderer::Draw(DrawList2D& list, const std::vector<UiDrawItem>& items, const std::vector<ImmediateLabel>& labels) {
  for (const UiDrawItem& item : items) DrawItem(list, item);
  DrawLabels(list, labels);
}

void UiRenderer::DrawItem(DrawList2D& list, const UiDrawItem& item) {
  // Clip and alpha are pushed here and popped in reverse order below. DrawImageItem and
  // DrawTextItem may return early, but they come back here, so the pops still run and the next
  // item starts with the same stacks.
  if (item.clip) list.PushClip(ToRect(*item.clip));
  list.PushAlpha(item.alpha);
  if (item.kind == UiDrawKind::Image)
    DrawImageItem(list, item);
  else
    DrawTextItem(list, item);
  list.PopAlpha();
  if (item.clip) list.PopClip();
}

void UiRenderer::DrawImageItem(DrawList2D& list, const UiDrawItem& item) {
  std::optional<Sprite> sprite;
  if (!item.sprite.empty()) {
    sprite = UiSprites::Find(item.sprite);
    if (!sprite) {
      // The image was given the name before the catalogue knew it was missing.
      if (reportedSprites_.insert(item.sprite).second)
        Log::Error("UI: no sprite named \"" + item.sprite + "\"; the image draws nothing");
      return;
    }
  }
  ImageStyle style;
  style.color = item.color;
  style.uvOffset = item.uvOffset;
  style.uvScale = item.uvScale;
  Rect local = ToRect(item.localRect);
  switch (item.imageType) {
    // Sliced images fill the whole rectangle, so preserveAspect has no effect on them.
    case ImageType::Sliced: style.kind = ImageKind::Sliced; break;
    case ImageType::Filled:
      style.fill = FillOf(item.fillMethod);
      style.fillAmount = item.fillAmount;
      style.fillOrigin = item.fillOrigin;
      style.clockwise = item.fillClockwise;
      // Filled images share the aspect handling of simple ones once their fill settings are
      // copied.
      [[fallthrough]];
    case ImageType::Simple:
      if (item.preserveAspect && sprite) local = PreservingAspect(local, sprite->PixelSize());
      break;
  }
  // An item without a sprite name passes null, which draws plain colour. Otherwise the pointer
  // leads to the local copy, which ends with this function.
  list.DrawImage(sprite ? &*sprite : nullptr, local, ToAffine(item.toScreen), style);
}

void UiRenderer::DrawTextItem(DrawList2D& list, const UiDrawItem& item) {
  std::shared_ptr<Font> font = FontFor(item.font, item.fontStyle);
  if (!font || item.fontSize <= 0) return;
  TextStyle style;
  style.size = static_cast<float>(item.fontSize);
  style.color = item.color;
  style.align = HorizontalOf(item.alignment);
  style.valign = VerticalOf(item.alignment);
  style.wrap = item.wrap;
  style.lineSpacing = item.lineSpacing;
  list.DrawText(*font, item.text, ToRect(item.localRect), style, ToAffine(item.toScreen));
}

void UiRenderer::DrawLabels(DrawList2D& list, const std::vector<ImmediateLabel>& labels) {
  if (labels.empty()) return;
  std::shared_ptr<Font> font = Font::Default();
  if (!font) return;
  for (const ImmediateLabel& label : labels) {
    if (label.fontSize <= 0) continue;
    TextStyle style;
    style.size = static_cast<float>(label.fontSize);
    style.color = label.color;
    style.wrap = true;
    // No transform is passed, as screenRect is already in screen pixels, unlike the localRect of
    // the tree's items.
    list.DrawText(*font, label.text, ToRect(label.screenRect), style);
  }
}

}  // namespace engine::render

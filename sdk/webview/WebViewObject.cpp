/*
 * Draws a web view's page with the engine's own UI, in a band placed by the view's margins.
 * OnCreate builds the canvas and the band; each late update then lays the band out again and
 * compares its size and the page generation with what was drawn. A change in either rebuilds the
 * content, and a tap on a link goes back to the view, whose new page is picked up by a later
 * update.
 */
#include "sdk/webview/WebViewObject.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Platform.h"
#include "engine/camera/Viewport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

namespace sdk {

namespace {
const engine::Color kPage{1, 1, 1, 1};
const engine::Color kInk{0.1f, 0.1f, 0.14f, 1};
const engine::Color kLink{0.16f, 0.38f, 0.85f, 1};
const engine::Color kLinkInk{1, 1, 1, 1};

engine::Text* AddText(engine::GameObject* go, const std::string& text, int size, engine::Color color) {
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = engine::TextAnchor::MiddleCenter;
  // Labels take no taps, so a tap on a link's words reaches the button under them.
  t->raycastTarget = false;
  return t;
}
}  // namespace

WebViewObject* WebViewObject::Create(const std::string& name, engine::HttpClient* client) {
  engine::GameObject* go = engine::GameObject::Create(name);
  auto* object = go->AddComponent<WebViewObject>();
  // Replaced before the caller gets the object, so no setting or link button is yet tied to the
  // default view. OnCreate keeps a view that is already there.
  if (client) object->view_ = std::make_unique<WebView>(client);
  return object;
}

engine::GameObject* WebViewObject::Band() const { return band_.Get(); }

void WebViewObject::OnCreate() {
  if (!view_) view_ = std::make_unique<WebView>();
  auto* canvas = gameObject()->AddComponent<engine::Canvas>();
  canvas->sortingOrder = kSortingOrder;
  canvas->scaleWithScreenSize = false;
  engine::GameObject* band = engine::Ui::CreateElement("WebViewBand", &transform());
  auto& rect = engine::RectTransform::Require(*band);
  // With both anchors on one point, the size delta set in Layout is the band's whole size.
  rect.SetAnchors({0, 0}, {0, 0});
  rect.SetPivot({0, 0});
  auto* page = band->AddComponent<engine::Image>();
  page->color = kPage;
  band_ = band;
  Layout();
}

void WebViewObject::OnLateUpdate() {
  // Content is scaled from the band's size, so a new size needs a rebuild even for the same page.
  // shownGeneration_ starts at the largest value, so the first update builds although the view
  // starts at generation 0.
  engine::Vec2 before = band_ ? engine::RectTransform::Require(*band_).size() : engine::Vec2{};
  Layout();
  engine::Vec2 after = band_ ? engine::RectTransform::Require(*band_).size() : engine::Vec2{};
  if (view_->PageGeneration() != shownGeneration_ || !(before == after)) Rebuild();
}

// Margins are the device's pixels; the canvas draws in the viewport's.
void WebViewObject::Layout() {
  engine::GameObject* band = band_.Get();
  if (!band) return;
  engine::ScreenSize screen = engine::Platform::GetScreenSize();
  engine::Vec2 viewport = engine::Viewport::Size();
  // A screen 2160 pixels wide drawn in a viewport of 1080 gives kx 0.5, so a left margin of 100
  // becomes 50. A screen size of zero falls back to 1, avoiding a division by zero.
  float kx = screen.width > 0 ? viewport.x / static_cast<float>(screen.width) : 1;
  float ky = screen.height > 0 ? viewport.y / static_cast<float>(screen.height) : 1;
  WebViewMargins m = view_->Margins();
  int width = screen.width - m.left - m.right;
  int height = screen.height - m.top - m.bottom;
  // A positive width is not enough: on a screen 1080 wide, left 1200 with right -1200 still leaves
  // 1080, yet the band lies past the edge.
  bool onScreen = width > 0 && height > 0 && m.top < screen.height && m.left < screen.width;
  bool shown = view_->Visible() && onScreen;
  if (band->activeSelf() != shown) band->SetActive(shown);
  if (!shown) return;
  auto& rect = engine::RectTransform::Require(*band);
  // Anchored at the canvas's bottom-left corner, by its own bottom-left corner.
  rect.SetAnchoredPosition({m.left * kx, m.bottom * ky});
  rect.SetSizeDelta({width * kx, height * ky});
}

void WebViewObject::Rebuild() {
  // Recorded before the band is checked, so a missing band does not cause a rebuild on each
  // update.
  shownGeneration_ = view_->PageGeneration();
  // The old page goes at once, so its buttons never stand beside the new ones. This runs from the
  // late update and not from a click, so no button is destroyed inside its own listener.
  if (engine::GameObject* old = content_.Get()) engine::DestroyImmediate(old);
  engine::GameObject* band = band_.Get();
  if (!band) return;
  engine::GameObject* content = engine::Ui::CreateStretched("Page", &band->transform());
  content_ = content;
  const WebPage& page = view_->Page();
  // Laid out for a page 1080 pixels wide and 900 high, scaled to the band as drawn.
  engine::Vec2 size = engine::RectTransform::Require(*band).size();
  const float k = size.x > 0 ? size.x / 1080.0f : 1.0f;
  // Zoom is held between 50 and 300 percent and changes font sizes only, not boxes. In a band 540
  // wide k is 0.5, so the title at 100 percent is 48 * 1 * 0.5 = 24.
  const float zoom = std::clamp(view_->TextZoom(), 50, 300) / 100.0f;
  engine::GameObject* title =
      engine::Ui::CreateAnchored("Title", &content->transform(), {0.5f, 1}, {0, -90 * k}, {1000 * k, 120 * k});
  AddText(title, page.title, static_cast<int>(48 * zoom * k), kInk)->fontStyle = engine::FontStyle::Bold;
  float y = -260;
  // At most four links are drawn, at -260, -430, -600 and -770 before scaling; the view's page may
  // hold more.
  for (std::size_t i = 0; i < page.links.size() && i < 4; ++i) {
    engine::GameObject* go = engine::Ui::CreateAnchored("Link" + std::to_string(i), &content->transform(), {0.5f, 1},
                                                        {0, y * k}, {820 * k, 130 * k});
    auto* image = go->AddComponent<engine::Image>();
    image->SetSprite("RoundButton");
    image->type = engine::ImageType::Sliced;
    image->color = kLink;
    auto* button = go->AddComponent<engine::Button>();
    button->targetGraphic = image;
    // The address is copied because navigating can replace the page it came from. The view is held
    // as a plain pointer, so it must outlive the buttons.
    const std::string href = page.links[i].href;
    WebView* view = view_.get();
    button->onClick.AddListener([view, href] { view->Navigate(href); });
    AddText(engine::Ui::CreateStretched("Label", &go->transform()), page.links[i].text,
            static_cast<int>(42 * zoom * k), kLinkInk);
    y -= 170;
  }
}

}  // namespace sdk

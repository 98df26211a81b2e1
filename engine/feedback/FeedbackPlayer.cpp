/*
 * Plays a set of feedbacks on one cue. Entries without a delay run inside the call, and the others
 * go through timers whose handles are kept so that Stop can cancel them. The entries here hand
 * their work to tweens, haptics or audio, or build a text object on a canvas. Whether the player
 * is playing follows from a stored end time, not from asking the entries.
 */
#include "engine/feedback/FeedbackPlayer.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/audio/Audio.h"
#include "engine/camera/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"

namespace engine {

void FloatingTextFeedback::Play(FeedbackPlayer&, Vec3 position) {
  Canvas* target = canvas.Get();
  if (!target) {
    auto roots = Canvas::RootCanvases();
    if (roots.empty()) {
      Log::Warning("feedback: no canvas to show the floating text on");
      return;
    }
    target = roots.back();
  }
  Vec3 world = position + worldOffset;
  // Without a main camera the text appears at the canvas centre.
  Vec2 screen = target->rectTransform().ScreenCenter();
  if (Camera* cam = Camera::main()) {
    Vec3 s = cam->WorldToScreenPoint(world);
    if (s.z <= 0) return;  // behind the camera: nowhere to show it
    screen = {s.x, s.y};
  }
  GameObject* go = Ui::CreateElement("FloatingText", &target->gameObject()->transform());
  RectTransform& rt = RectTransform::Require(*go);
  rt.SetSizeDelta({900, static_cast<float>(fontSize) * 1.5f});
  go->transform().SetPosition({screen.x, screen.y, 0});
  Text* t = go->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->alignment = TextAnchor::MiddleCenter;
  t->wrap = false;
  t->raycastTarget = false;
  // Reads the anchored position after SetPosition has placed the text, so the rise starts from the
  // cue.
  Tweens::AnchorPos(rt, rt.anchoredPosition() + Vec2{0, rise}, lifetime).SetEase(ease);
  // Fades over the second half: with a lifetime of 1 it waits 0.5, then fades for 0.5, ending as
  // the object is destroyed.
  Tweens::Fade(*t, 0, lifetime * 0.5f).SetDelay(lifetime * 0.5f).SetEase(Ease::Linear);
  Destroy(go, lifetime);
  last_ = go;
}

void FloatingTextFeedback::Stop() {
  if (GameObject* go = last_.Get()) Destroy(go);
  last_.Reset();
}

void PunchScaleFeedback::Play(FeedbackPlayer& player, Vec3) {
  GameObject* go = target.Get() ? target.Get() : player.gameObject();
  Tweens::Kill(go);
  Tweens::PunchScale(go->transform(), punch, duration, vibrato, elasticity);
}

void HapticFeedback::Play(FeedbackPlayer&, Vec3) {
  try {
    Haptics::Play(preset);
  } catch (const std::exception& e) {
    Log::Info(std::string("feedback: haptics failed: ") + e.what());
  }
}

float SoundFeedback::Duration() const { return clip ? static_cast<float>(clip->length()) : 0.0f; }

void SoundFeedback::Play(FeedbackPlayer&, Vec3) {
  if (!clip) {
    Log::Warning("feedback: a sound entry has no clip");
    return;
  }
  AudioSystem& audio = AudioSystem::Get();
  // The three levels multiply: 0.5 * 0.8 * 0.5 plays at 0.2.
  float v = volume * audio.ChannelVolume(AudioChannel::Effects) * audio.masterVolume();
  audio.backend().Play(clip, false, v);
}

void FeedbackPlayer::Play() { Play(gameObject()->transform().position()); }

void FeedbackPlayer::Play(Vec3 position) {
  endsAt_ = Time::timeAsDouble() + totalDuration();
  for (const auto& e : entries_) {
    if (!e->active) continue;
    // The entry lives on the heap, so this pointer stays valid for the timer even if entries_
    // grows and moves its elements.
    FeedbackEntry* entry = e.get();
    if (entry->delay <= 0) {
      Engine::Current().SafeCall("feedback", [&] { entry->Play(*this, position); });
      continue;
    }
    pending_.push_back(Invoke([this, entry, position] { entry->Play(*this, position); }, entry->delay));
  }
  // Raised once the undelayed entries have run; delayed ones may still be waiting.
  played.Raise();
}

void FeedbackPlayer::Stop() {
  // Timers are cancelled before the entries are stopped, so no waiting entry starts after its
  // Stop.
  for (InvokeHandle& h : pending_) h.Cancel();
  pending_.clear();
  for (const auto& e : entries_) e->Stop();
  endsAt_ = -1;
}

bool FeedbackPlayer::isPlaying() const { return endsAt_ >= 0 && Time::timeAsDouble() < endsAt_; }

// The latest end, not a sum: a delay of 0.2 with duration 1 beside an undelayed 0.5 gives 1.2.
// Inactive entries do not count, and no entries give 0.
float FeedbackPlayer::totalDuration() const {
  float total = 0;
  for (const auto& e : entries_)
    if (e->active) total = std::max(total, e->delay + e->Duration());
  return total;
}

}  // namespace engine

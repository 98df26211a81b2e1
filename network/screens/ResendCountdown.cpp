/*
 * Drives a label and a button from a coroutine that rewrites both once a second. Start and
 * ShowReady both go through Stop first, so an older routine cannot overwrite what they show.
 */
#include "network/screens/ResendCountdown.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"

namespace network {

namespace {
void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.Get()) t->text = text;
}
void SetInteractable(const engine::Ref<engine::Button>& button, bool value) {
  if (engine::Button* b = button.Get()) b->SetInteractable(value);
}

// Label, button and strings are taken by value because the coroutine's frame keeps its own copies;
// references to the caller's strings could dangle after the first co_await.
engine::Routine Count(engine::Ref<engine::Text> label, engine::Ref<engine::Button> button, std::string prefix,
                      std::string resendText, int seconds) {
  int counter = seconds;
  while (counter > 0) {
    // Lowered before it is shown: 300 seconds start at 04m:59s, and 1 second enables the button in
    // the very first step.
    --counter;
    SetText(label, ResendCountdown::Format(prefix, counter));
    SetInteractable(button, counter <= 0);
    co_await engine::WaitSeconds(1);
  }
  SetText(label, resendText);
}
}  // namespace

std::string ResendCountdown::Format(const std::string& prefix, int seconds) {
  if (seconds < 0) seconds = 0;
  char buffer[32];
  // Two digits are a minimum width, so 6000 seconds read 100m:00s.
  std::snprintf(buffer, sizeof buffer, "%02dm:%02ds", seconds / 60, seconds % 60);
  return prefix + buffer;
}

void ResendCountdown::Stop(engine::Component& owner) {
  if (running_.Valid()) owner.StopRoutine(running_);
  running_ = {};
}

void ResendCountdown::Start(engine::Component& owner, const engine::Ref<engine::Text>& label,
                            const engine::Ref<engine::Button>& button, const std::string& prefix,
                            const std::string& resendText, int seconds) {
  // Comes before the activity check, so a call on an inactive owner still ends the old countdown.
  Stop(owner);
  // A page closed meanwhile starts its countdown anew from the lock when it opens again.
  if (!owner.gameObject() || !owner.gameObject()->activeInHierarchy()) return;
  running_ = owner.StartRoutine(Count(label, button, prefix, resendText, seconds));
}

void ResendCountdown::ShowReady(engine::Component& owner, const engine::Ref<engine::Text>& label,
                                const engine::Ref<engine::Button>& button, const std::string& resendText) {
  Stop(owner);
  SetText(label, resendText);
  SetInteractable(button, true);
}

}  // namespace network

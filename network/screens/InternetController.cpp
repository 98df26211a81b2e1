/*
 * Gives each connectivity probe a number so that overlapping probes stay apart. A routine takes
 * the next number and calls Probe; the reply records that number in probesFinished_ and passes the
 * result to Apply, which sets the run's flag and the panel. The routine waits for its own number
 * only, then erases it.
 */
#include "network/screens/InternetController.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RunState.h"
#include "engine/net/HttpClient.h"
#include "network/client/QuosaGamesConstants.h"

namespace network {

namespace {
struct ConnectivityRun {
  bool hasInternet = true;
  bool reportedNoAddress = false;
};
ConnectivityRun& Run() { return engine::RunState<ConnectivityRun>(); }

void SetActive(const engine::Ref<engine::GameObject>& go, bool value) {
  if (engine::GameObject* g = go.Get()) g->SetActive(value);
}
}  // namespace

bool InternetController::HasInternet() {
  // Looks the state up without creating it; no state yet counts as online.
  const ConnectivityRun* run = engine::FindRunState<ConnectivityRun>();
  return !run || run->hasInternet;
}

bool InternetController::IsSuccess(const engine::HttpResponse& response) {
  // A redirect status such as 302 passes, 404 fails, and a status of 0 fails even on an answered
  // response.
  return response.Answered() && response.status > 0 && response.status < 400;
}

void InternetController::OnStart() { StartRoutine(CheckLoop()); }

void InternetController::OnPause(bool paused) {
  if (!paused) StartRoutine(CheckOnce(false));
}

void InternetController::CallCheckInternetOnce() { StartRoutine(CheckOnce(true)); }

bool InternetController::Probe(int timeoutSeconds, std::function<void(bool)> done) {
  const std::string url = QuosaGamesConstants::CONNECTIVITY_PROBE_URL();
  if (url.empty()) {
    // exchange returns the old flag, so the error is logged once per run.
    if (!std::exchange(Run().reportedNoAddress, true))
      engine::Log::Error("No connectivity probe address is set: the connection is not checked");
    // False tells the caller that done will never run, so it must not wait for it.
    return false;
  }
  engine::HttpRequest request;
  request.method = engine::HttpMethod::Get;
  request.url = url;
  request.timeout = std::chrono::seconds(timeoutSeconds);
  request.caFile = QuosaGamesConstants::CA_FILE();
  std::weak_ptr<void> owner = lifetime_.Watch();
  // done holds a raw pointer to the component, so the owner is tested before done is touched.
  ProbeReply reply = [owner, done = std::move(done)](const engine::HttpResponse& response) {
    if (!owner.expired()) done(IsSuccess(response));
  };
  if (sendProbe) sendProbe(request, std::move(reply));
  else engine::HttpClient::Instance().Send(std::move(request), owner, std::move(reply));
  return true;
}

void InternetController::Apply(bool online) {
  Run().hasInternet = online;
  SetActive(CheckInternetPanel, !online);
}

// The routines keep no owning state across their waits: each probe is known by its number and
// its end is recorded on the component.
engine::Routine InternetController::CheckLoop() {
  for (;;) {
    co_await engine::WaitSeconds(RECHECK_SECONDS);
    // Numbered before sending, so a reply that arrives inside Probe is already recorded when the
    // wait begins.
    const std::uint64_t probe = ++probesSent_;
    const bool sent = Probe(CHECK_CALL_MAX_DELAY, [this, probe](bool online) {
      probesFinished_.insert(probe);
      Apply(online);
    });
    // Without an address the loop ends for good.
    if (!sent) co_return;
    co_await engine::WaitUntil([this, probe] { return probesFinished_.count(probe) > 0; });
    probesFinished_.erase(probe);
  }
}

engine::Routine InternetController::CheckOnce(bool fromTryAgain) {
  if (fromTryAgain) {
    SetActive(tryAgainButton, false);
    SetActive(localLoader, true);
  }
  const std::uint64_t probe = ++probesSent_;
  const bool sent = Probe(kSingleCheckSeconds, [this, probe](bool online) {
    probesFinished_.insert(probe);
    Apply(online);
  });
  if (sent) {
    co_await engine::WaitUntil([this, probe] { return probesFinished_.count(probe) > 0; });
    probesFinished_.erase(probe);
  }
  // Also reached when nothing was sent, so the button comes back either way.
  if (fromTryAgain) {
    SetActive(tryAgainButton, true);
    SetActive(localLoader, false);
  }
}

}  // namespace network

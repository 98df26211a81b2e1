// The connectivity probe: a plain GET of the deployment's probe address, 11 seconds of game
// time after the package's first frame and after every finished probe (9-second time-out),
// once more at each return to the application and at each Try Again (3-second time-out). No
// reply, a time-out or an error status is a failure: the run's flag goes false and the offline
// panel shows; any other answer sets the flag and hides the panel. Probes may overlap; the one
// that finishes last decides. Without a probe address nothing is probed. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <set>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/net/HttpTypes.h"
#include "engine/net/LifetimeGuard.h"

namespace engine {
class GameObject;
}

namespace network {

class InternetController : public engine::Component {
 public:
  using ProbeReply = std::function<void(const engine::HttpResponse&)>;
  // Sends one probe and calls back once with its outcome (the run's HTTP client unless set).
  using ProbeSender = std::function<void(const engine::HttpRequest&, ProbeReply)>;

  // The last finished probe's result; true until one has finished in this run.
  static bool HasInternet();

  // Scene data.
  engine::Ref<engine::GameObject> CheckInternetPanel;
  engine::Ref<engine::GameObject> localLoader;
  engine::Ref<engine::GameObject> tryAgainButton;
  float RECHECK_SECONDS = 11;
  int CHECK_CALL_MAX_DELAY = 9;
  static constexpr int kSingleCheckSeconds = 3;
  ProbeSender sendProbe;

  void CallCheckInternetOnce();
  // A success is an answer whose status is below 400.
  static bool IsSuccess(const engine::HttpResponse& response);

  void OnStart() override;
  void OnPause(bool paused) override;

 private:
  engine::Routine CheckLoop();
  engine::Routine CheckOnce(bool fromTryAgain);
  // Sends a probe; done runs with its outcome, unless this component is gone by then.
  bool Probe(int timeoutSeconds, std::function<void(bool)> done);
  void Apply(bool online);
  engine::LifetimeGuard lifetime_;
  std::uint64_t probesSent_ = 0;
  std::set<std::uint64_t> probesFinished_;  // finished, not yet seen by their routine
};

}  // namespace network

// The connectivity probe: periodic probes 11 s of game time apart with a 9 s time-out, one
// 3 s probe at each resume and each Try Again, failures (no reply, a time-out, an error
// status) showing the offline panel, overlapping probes decided by the last to finish; and
// the real request against a loopback HTTPS server whose certificate the client's CA signed.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Ui.h"
#include "network/screens/InternetController.h"
#include "network/screens/OfflinePanelView.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestNetworkSettings.h"

using namespace std::chrono_literals;
using network::InternetController;

namespace {

// A reply that reached the server: the transport error is None and the body is empty, so the
// status number alone decides what the controller makes of it.
engine::HttpResponse Status(long status) { return {engine::HttpTransportError::None, status, "", {}}; }
// A probe that got no HTTP answer. The status stays 0 because none arrived, and the last field
// carries a detail text.
engine::HttpResponse Failure(engine::HttpTransportError error) { return {error, 0, "", "detail"}; }

network::NetworkConfig ProbeConfig(const std::string& probe, const std::string& caFile = {}) {
  network::NetworkConfig config = testsupport::TestNetworkConfig("https://127.0.0.1:5443/", caFile);
  config.connectivityProbeUrl = probe;
  return config;
}

// Member order matters here. The settings are in place before the engine starts and outlive it,
// and the captured replies in sent, declared last, are destroyed before the engine whose
// controller they call back into.
class ProbeTest : public ::testing::Test {
 protected:
  struct Sent {
    engine::HttpRequest request;
    InternetController::ProbeReply reply;
  };
  // The configuration is a parameter so that a derived fixture can run the same scene with another
  // probe address. The panel is built around the controller, and the tests reach its parts through
  // the controller's fields.
  explicit ProbeTest(network::NetworkConfig config = ProbeConfig("{server}probe")) : settings_(std::move(config)) {
    engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas", 100);
    engine::GameObject* holder = engine::GameObject::Create("Internet");
    probe = holder->AddComponent<InternetController>();
    network::BuildOfflinePanel(canvas->transform(), *probe);
  }
  void UseFakeTransport() {
    // Captured probes are never answered by themselves; a test decides when, and in which order,
    // through Answer. The request is copied because the reference need not outlive the call. An
    // index into sent is the order of sending.
    probe->sendProbe = [this](const engine::HttpRequest& request, InternetController::ProbeReply reply) {
      sent.push_back({request, std::move(reply)});
    };
  }
  // Game seconds in frames of 1/60 s.
  void Seconds(double seconds) { engine.StepFrames(static_cast<int>(seconds * 60 + 0.5)); }
  // Runs the controller's callback at once, inside this call. A failed ASSERT_LT leaves just this
  // helper, not the test that called it.
  void Answer(size_t index, const engine::HttpResponse& response) {
    ASSERT_LT(index, sent.size());
    sent[index].reply(response);
  }
  bool PanelShown() const { return probe->CheckInternetPanel->activeSelf(); }

  testsupport::ScopedNetworkSettings settings_;
  engine::TestEngine engine;
  InternetController* probe = nullptr;
  std::vector<Sent> sent;
};

}  // namespace

TEST_F(ProbeTest, PeriodicProbesWaitElevenGameSecondsAfterEachFinishedOne) {
  UseFakeTransport();
  engine.Step();
  // 10.9 s is 654 frames and the 0.2 s below adds 12, so the 660th frame, at 11 s, falls between
  // the two checks.
  Seconds(10.9);
  EXPECT_TRUE(sent.empty());
  Seconds(0.2);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.url, "https://127.0.0.1:5443/probe");
  EXPECT_EQ(sent[0].request.method, engine::HttpMethod::Get);
  EXPECT_EQ(sent[0].request.timeout, 9s);
  EXPECT_TRUE(sent[0].request.body.empty());
  EXPECT_TRUE(sent[0].request.headers.empty());
  // Unanswered, the loop waits for it (the transport's own 9 s time-out ends it).
  Seconds(30);
  // Had the loop counted from sending, 30 s would have brought two more probes. With nothing
  // answered yet, the state is still the initial one: online.
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_TRUE(InternetController::HasInternet());

  struct Case {
    const char* what;
    engine::HttpResponse response;
    bool online;
  };
  // Row i answers probe i. A redirect such as 302 counts as online, since the server did reply,
  // while 404 and 500 count as offline.
  const Case cases[] = {{"time-out", Failure(engine::HttpTransportError::Timeout), false},
                        {"200", Status(200), true},
                        {"500", Status(500), false},
                        {"204", Status(204), true},
                        {"404", Status(404), false},
                        {"refused", Failure(engine::HttpTransportError::CouldNotConnect), false},
                        {"certificate", Failure(engine::HttpTransportError::Tls), false},
                        {"302", Status(302), true}};
  // Each round answers the probe left open by the one before and ends with a new one open. Round 0
  // starts with one sent and ends with two, hence i + 2.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    Answer(i, cases[i].response);
    engine.Step();
    EXPECT_EQ(InternetController::HasInternet(), cases[i].online);
    EXPECT_EQ(PanelShown(), !cases[i].online);
    Seconds(10.9);
    EXPECT_EQ(sent.size(), i + 1) << "the next probe waits 11 s after this one finished";
    Seconds(0.2);
    ASSERT_EQ(sent.size(), i + 2);
    EXPECT_EQ(sent.back().request.timeout, 9s);
  }
}

// Pausing itself sends nothing; the probe goes out in the first frame after the pause ends,
// without the 11 s wait.
TEST_F(ProbeTest, AResumeProbesAtOnceWithThreeSeconds) {
  UseFakeTransport();
  engine.Step();
  engine.SetPaused(true);
  engine.Step();
  EXPECT_TRUE(sent.empty());
  engine.SetPaused(false);
  engine.Step();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.timeout, 3s);
  Answer(0, Failure(engine::HttpTransportError::CouldNotResolve));
  // Read without another frame in between, so the result must take effect inside the reply
  // callback.
  EXPECT_FALSE(InternetController::HasInternet());
  EXPECT_TRUE(PanelShown());
}

TEST_F(ProbeTest, TryAgainShowsTheSpinnerWhileItsProbeRuns) {
  UseFakeTransport();
  engine.Step();
  probe->CheckInternetPanel->SetActive(true);  // an earlier failure showed it
  probe->tryAgainButton->GetComponent<engine::Button>()->Press();
  engine.Step();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].request.timeout, 3s);
  // The button and the spinner swap places for as long as the probe is open. The answer swaps them
  // back within two frames and also closes the panel.
  EXPECT_FALSE(probe->tryAgainButton->activeSelf());
  EXPECT_TRUE(probe->localLoader->activeSelf());
  Answer(0, Status(200));
  engine.StepFrames(2);
  EXPECT_TRUE(probe->tryAgainButton->activeSelf());
  EXPECT_FALSE(probe->localLoader->activeSelf());
  EXPECT_TRUE(InternetController::HasInternet());
  EXPECT_FALSE(PanelShown());
}

TEST_F(ProbeTest, OverlappingProbesAreDecidedByTheLastToFinish) {
  UseFakeTransport();
  engine.Step();
  Seconds(11.1);
  ASSERT_EQ(sent.size(), 1u);  // the periodic one
  probe->CallCheckInternetOnce();
  engine.Step();
  ASSERT_EQ(sent.size(), 2u);
  // The younger probe is answered first and sets the state to online. The older one then times out
  // and overrides it, because finishing order counts and sending order does not.
  Answer(1, Status(200));
  EXPECT_TRUE(InternetController::HasInternet());
  Answer(0, Failure(engine::HttpTransportError::Timeout));
  EXPECT_FALSE(InternetController::HasInternet());
  EXPECT_TRUE(PanelShown());
}

namespace {
class NoProbeAddressTest : public ProbeTest {
 protected:
  NoProbeAddressTest() : ProbeTest(ProbeConfig("")) {}
};
}  // namespace

// The 30 s would span two periodic waits, and one manual probe follows, yet a single error is
// logged. The button must remain visible, as no probe will finish to bring it back.
TEST_F(NoProbeAddressTest, WithoutAnAddressNothingIsProbedAndThatIsLoggedOnce) {
  UseFakeTransport();
  engine.Step();
  Seconds(30);
  probe->CallCheckInternetOnce();
  engine.Step();
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(InternetController::HasInternet());
  EXPECT_EQ(engine.log().Count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(probe->tryAgainButton->activeSelf());
}

namespace {
// The real transport against a loopback HTTPS server with a certificate from the client's CA.
class RealProbeTest : public ::testing::Test {
 protected:
  RealProbeTest() {
    server_.Server().Get("/probe", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server_.Server().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("down", "text/plain");
    });
    server_.Server().Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      // Holds the request open until the test opens the gate, so the client's time-out is what
      // ends the probe.
      server_.HoldGate().Wait();
      res.set_content("late", "text/plain");
    });
    server_.Start();
  }
  // One Try Again probe of the path, polled until it is over; the real seconds it took.
  double ProbeOnce(const std::string& path) {
    testsupport::ScopedNetworkSettings settings(
        ProbeConfig(server_.BaseUrl() + path, testsupport::TestTls::Get().caFile.string()));
    engine::TestEngine engine;
    engine::Canvas* canvas = engine::Ui::CreateCanvas("PackageCanvas", 100);
    auto* probe = engine::GameObject::Create("Internet")->AddComponent<InternetController>();
    // Pushes the periodic probe out of reach, so the manual probe is the one being timed. It is
    // set before the first frame, ahead of the loop's first wait.
    probe->RECHECK_SECONDS = 1e9f;
    network::BuildOfflinePanel(canvas->transform(), *probe);
    engine.Step();
    const auto start = std::chrono::steady_clock::now();
    probe->CallCheckInternetOnce();
    engine.Step();
    // A bound well above the 3 s time-out: a probe that never finishes fails the checks instead of
    // hanging the test.
    const auto limit = start + 15s;
    // The button is hidden while the probe runs, so its return marks the end. Poll drives the real
    // transport and Step the controller; the wait needs both.
    while (!probe->tryAgainButton->activeSelf() && std::chrono::steady_clock::now() < limit) {
      engine::HttpClient::Instance().Poll(20ms);
      engine.Step();
    }
    // Copied into the fixture because this engine and its objects are gone once the function
    // returns.
    online = InternetController::HasInternet();
    panel = probe->CheckInternetPanel->activeSelf();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  testsupport::HttpsTestServer server_;
  bool online = true, panel = false;
};
}  // namespace

TEST_F(RealProbeTest, AnswersAndAThreeSecondTimeOutAgainstALoopbackServer) {
  ProbeOnce("probe");
  EXPECT_TRUE(online);
  EXPECT_FALSE(panel);
  ProbeOnce("broken");
  EXPECT_FALSE(online) << "an error status is a failure";
  EXPECT_TRUE(panel);
  const double took = ProbeOnce("silent");
  // Opened before the checks, so the held handler can return and the server can shut down.
  server_.HoldGate().Open();
  EXPECT_FALSE(online);
  EXPECT_TRUE(panel);
  // The lower bound leaves 0.1 s for timer tolerance; the upper one lies well below the 9 s of a
  // periodic probe, so using the wrong time-out would show.
  EXPECT_GE(took, 2.9);
  EXPECT_LT(took, 6.0);
}

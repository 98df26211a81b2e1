/*
 * Drives the autoplay sign-up round and feeds it the verification code from the server's mail.
 * SetEmbeddedControl has to store a port and token before the round asks for a code, since the
 * reader takes both from that shared record. StartAccountRound hands the round its credentials,
 * the reader and a finish callback, through which the outcome reaches the caller.
 */
#include "app/AccountRound.h"

#include <httplib.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "autoplay/AccountAutoplay.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Spawn.h"
#include "engine/crypto/SecureRandom.h"

namespace app {

namespace {
struct Control {
  int port = 0;
  std::string token;
};
Control& EmbeddedControl() {
  static Control control;
  return control;
}

// An empty result covers a closed control API, a failed request, an unusable body and a
// verification mail that has not arrived yet; only the first two are logged.
std::optional<std::string> ReadVerificationCode(const std::string& email) {
  const Control& control = EmbeddedControl();
  if (control.port == 0) {
    engine::Log::Error("account round: the embedded server's control API is not open");
    return std::nullopt;
  }
  httplib::Client client("127.0.0.1", control.port);
  client.set_connection_timeout(5);
  client.set_read_timeout(5);
  httplib::Params params{{"email", email}};
  auto result = client.Get("/control/outbox", params, httplib::Headers{{"X-Control-Token", control.token}});
  if (!result || result->status != 200) {
    engine::Log::Error("account round: the server's mail could not be read");
    return std::nullopt;
  }
  // With exceptions turned off, malformed JSON yields a discarded value, which the is_object test
  // rejects.
  auto body = nlohmann::json::parse(result->body, nullptr, false);
  if (!body.is_object() || !body.contains("mails") || !body["mails"].is_array()) return std::nullopt;
  std::optional<std::string> newest;
  // Starting below zero lets a mail without createdAtMs, counted as 0, still be chosen. Equal
  // times go to the later entry: with 5, 9, 9 the third mail's secret is returned.
  std::int64_t newestAt = -1;
  for (const auto& mail : body["mails"]) {
    if (!mail.is_object() || mail.value("kind", "") != "verification" || !mail.contains("secret")) continue;
    const std::int64_t at = mail.value("createdAtMs", std::int64_t{0});
    if (at >= newestAt && mail["secret"].is_string()) {
      newestAt = at;
      newest = mail["secret"].get<std::string>();
    }
  }
  return newest;
}

// An address of its own for every run, so rounds on one server never meet.
std::string GeneratedEmail(std::uint32_t seed) {
  std::string tag;
  // A byte gives one digit from its low four bits, so 0x3f adds "f".
  if (auto bytes = engine::SecureRandomBytes(4))
    for (auto b : *bytes) tag += "0123456789abcdef"[static_cast<unsigned>(b) % 16];
  return "autoplay-" + std::to_string(seed) + "-" + tag + "@vorlakin.test";
}
}  // namespace

void AddAccountRoundOptions(engine::CommandLine& cl) {
  cl.AddFlag("autoplay-account",
             "with --autoplay: first sign up, verify, sign out and sign in again through the package's account pages");
  cl.AddInt("autoplay-control", "PORT",
            "with --autoplay-account and --server: read the mail from that server's control API at PORT (token from "
            "VORLAKIN_CONTROL_TOKEN)",
            0, 0, 65535);
}

bool WantsAccountRound(const engine::CommandLine& cl) { return cl.Flag("autoplay") && cl.Flag("autoplay-account"); }

void SetEmbeddedControl(int port, std::string token) { EmbeddedControl() = {port, std::move(token)}; }

void StartAccountRound(std::uint32_t seed, std::function<void(bool succeeded)> next) {
  engine::GameObject* go = engine::GameObject::Create("[AccountAutoplay]");
  engine::KeepAcrossScenes(go);
  // Kept inactive until the fields below are set, so the component is not active without its
  // credentials and callbacks.
  go->SetActive(false);
  auto* round = go->AddComponent<autoplay::AccountAutoplay>();
  round->email = GeneratedEmail(seed);
  round->password = "autoplay password " + std::to_string(seed);
  round->readVerificationCode = &ReadVerificationCode;
  round->onFinished = [next = std::move(next)](bool succeeded) {
    if (next) next(succeeded);
  };
  go->SetActive(true);
}

}  // namespace app

// Load on the local server over loopback HTTPS: 50 signed-in clients, each on its own
// thread with its own connection and cookie jar, register points through the package's
// request layer for a bounded time (30 s; VK_SERVER_LOAD_SECONDS changes it). Energy that
// runs out is refilled through the control API. Reports requests per second, latency
// percentiles, and whether the ledger holds exactly the batches the server accepted.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/crypto/Base64.h"
#include "engine/net/HttpClient.h"
#include "network/client/BaseHTTPService.h"
#include "network/client/QuosaGamesConstants.h"
#include "network/client/ReplyRecords.h"
#include "server/Server.h"
#include "wire/AuthRecords.h"
#include "wire/PointsSyncDTO.h"

namespace {

constexpr int kClients = 50;
// Given to both the server's deployment settings and the client configuration, which must agree.
constexpr const char* kPassPhrase = "LoadTestPassPhrase0123456789abcdefghijklmnopqrstuvwxyzABCDEF";

// The variable can only shorten the run: unset gives 30, 60 is clamped to 30, and text that is not
// a number becomes 0 and then 1.
std::chrono::seconds Duration() {
  const char* env = std::getenv("VK_SERVER_LOAD_SECONDS");
  int seconds = env ? std::atoi(env) : 30;
  return std::chrono::seconds(std::clamp(seconds, 1, 30));
}

// Sends one call through the request layer and polls this thread's client until it answers.
network::ServiceReply Call(engine::HttpClient& http, network::BaseHTTPService& service, const std::string& endpoint,
                           const std::string& json) {
  // The callback writes to this local by reference. That holds because the function does not
  // return until a reply has been stored.
  std::optional<network::ServiceReply> reply;
  service.Post(endpoint, json, [&](const network::ServiceReply& r) { reply = r; });
  while (!reply) http.Poll(std::chrono::milliseconds(50));
  return *reply;
}

// Each thread fills its own instance, so no lock is needed; the totals are summed after the join.
// Latencies cover every RegisterPoints call, refused and failed ones too, but not the sign-up.
struct ClientResult {
  std::vector<double> latenciesMs;
  long accepted = 0;
  long noEnergy = 0;
  long otherRefusals = 0;
  long networkErrors = 0;
  long refills = 0;
};

void RunClient(int index, const server::Server& srv, std::chrono::steady_clock::time_point until, ClientResult& result) {
  engine::HttpClient http;
  network::BaseHTTPService service(http);
  std::string email = "load" + std::to_string(index) + "@example.com";
  wire::EmailLoginData login;
  login.email = email;
  login.password = engine::Base64Encode(engine::AsBytes(std::string("load test password")));
  login.gameId = "vorlakin";
  auto signedUp = network::ToCodedResponse<wire::AuthenticationResponse>(
      Call(http, service, "api/auth/createAccountWithEmail", wire::ToJson(login)));
  // A client that cannot sign up leaves at once, adding one refusal and no latency, and the load
  // runs with fewer clients.
  if (!signedUp.Succeeded) {
    ++result.otherRefusals;
    return;
  }
  httplib::Client control("127.0.0.1", srv.ControlPort());
  control.set_default_headers({{"X-Control-Token", srv.ControlToken()}});
  long sequence = 0;
  // The deadline is tested between requests only, so a call in flight at that moment still
  // completes and is counted.
  while (std::chrono::steady_clock::now() < until) {
    char guid[64];
    // Gives every batch of the run its own id, from the client index and a running number: client
    // 7's first is 00000007-0000-4000-8000-000000000001. The mask keeps the last group within
    // twelve hex digits.
    std::snprintf(guid, sizeof guid, "%08x-0000-4000-8000-%012llx", static_cast<unsigned>(index),
                  static_cast<unsigned long long>(++sequence) & 0xffffffffffffULL);
    // The 25 points per batch are repeated in the ledger_exact check of BM_ServerLoad; change both
    // together.
    auto batch = wire::PointsSyncDTO::ForRegistration(std::string(network::QuosaGamesConstants::GAME_ID), 25, false,
                                                      email, 1, "AppLovin", *wire::Decimal::Parse("2.5"), guid);
    auto start = std::chrono::steady_clock::now();
    auto reply = Call(http, service, "api/user/RegisterPoints", wire::ToJson(batch));
    result.latenciesMs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    auto record = network::ToCodedResponse<wire::UserResponse>(reply);
    if (record.Succeeded) {
      ++result.accepted;
    } else if (record.ErrorMessage == "NO_ENERGY") {
      ++result.noEnergy;
      // The refused batch is not sent again; the next round builds a new one. Refill time stays
      // out of the latencies but takes up wall time, so it lowers the request rate.
      nlohmann::json body = {{"email", email}};
      if (control.Post("/control/refillEnergy", body.dump(), "application/json")) ++result.refills;
    } else if (record.ErrorMessage == "NETWORK_ERROR") {
      ++result.networkErrors;
    } else {
      ++result.otherRefusals;
    }
  }
}

// Picks a measured value without interpolating: for 1000 values and p 0.99 the index is 989. It
// reorders the caller's vector, which does not disturb a second call with another p.
double Percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  size_t k = static_cast<size_t>(p * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(k), values.end());
  return values[k];
}

void BM_ServerLoad(benchmark::State& state) {
  engine::Log::SetSink(std::make_shared<engine::TerminalLogSink>(false));
  std::string pattern = (std::filesystem::temp_directory_path() / "vorlakin-load-XXXXXX").string();
  // mkdtemp replaces the trailing X characters in place, so pattern holds the real name only after
  // this call.
  if (!::mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary directory");
    return;
  }
  std::filesystem::path dir = pattern;
  for (auto _ : state) {
    server::ServerOptions options;
    options.dataDir = dir;
    server::DeploymentSettings deployment;
    deployment.passPhrase = kPassPhrase;
    options.deployment = deployment;
    options.passwordIterations = 10'000;  // 50 sign-ups at the production cost would dominate the setup
    // Comes to 64, more than one worker per client, with 14 to spare.
    options.workerThreads = kClients + 14;
    server::Server srv(options);
    std::string error;
    if (!srv.Start(&error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    // The address and the CA file come from the running server, so this follows Start; it precedes
    // the client threads because they send through this configuration.
    network::NetworkConfig config;
    config.passPhrase = kPassPhrase;
    config.productionServerUrl = config.developmentServerUrl = srv.BaseAddress();
    config.caFile = srv.CaFile().string();
    network::QuosaGamesConstants::Configure(config);

    // Sized once and never resized, which keeps the references handed to the threads valid.
    std::vector<ClientResult> results(kClients);
    auto began = std::chrono::steady_clock::now();
    // One deadline for all clients, set before the threads start, so thread creation and sign-up
    // use up part of the measured time.
    auto until = began + Duration();
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) threads.emplace_back(RunClient, i, std::cref(srv), until, std::ref(results[i]));
    // The results may be read only after every thread has been joined.
    for (auto& t : threads) t.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    ClientResult total;
    for (auto& r : results) {
      total.latenciesMs.insert(total.latenciesMs.end(), r.latenciesMs.begin(), r.latenciesMs.end());
      total.accepted += r.accepted;
      total.noEnergy += r.noEnergy;
      total.otherRefusals += r.otherRefusals;
      total.networkErrors += r.networkErrors;
      total.refills += r.refills;
    }
    httplib::Client control("127.0.0.1", srv.ControlPort());
    control.set_default_headers({{"X-Control-Token", srv.ControlToken()}});
    auto dump = control.Get("/control/state");
    // Stays -1 when the state cannot be fetched. No accepted count is negative, so that case also
    // ends as a mismatch below.
    long ledger = -1, credited = 0, points = 0;
    if (dump) {
      auto json = nlohmann::json::parse(dump->body);
      ledger = static_cast<long>(json["ledger"].size());
      for (const auto& row : json["ledger"]) credited += row["credited"].get<long>();
      for (const auto& user : json["users"]) points += user["gamePoints"].get<long>();
    }
    // The ledger has to be read before this, while the control port still answers.
    srv.Stop();

    double requests = static_cast<double>(total.latenciesMs.size());
    state.counters["clients"] = kClients;
    state.counters["requests"] = requests;
    state.counters["req_per_s"] = requests / seconds;
    state.counters["p50_ms"] = Percentile(total.latenciesMs, 0.50);
    state.counters["p99_ms"] = Percentile(total.latenciesMs, 0.99);
    state.counters["accepted"] = static_cast<double>(total.accepted);
    state.counters["no_energy"] = static_cast<double>(total.noEnergy);
    state.counters["refills"] = static_cast<double>(total.refills);
    state.counters["other_refusals"] = static_cast<double>(total.otherRefusals);
    state.counters["network_errors"] = static_cast<double>(total.networkErrors);
    state.counters["ledger_rows"] = static_cast<double>(ledger);
    // 1 when the ledger holds exactly the accepted batches and the balances add up to them.
    state.counters["ledger_exact"] = ledger == total.accepted && credited == points && credited == total.accepted * 25;
    if (ledger != total.accepted) state.SkipWithError("the ledger does not match the accepted batches");
  }
  std::error_code ec;
  // The error_code overload keeps a failed clean-up from throwing. The server is already destroyed
  // here, since it lives inside the loop body.
  std::filesystem::remove_all(dir, ec);
}

// A single iteration, because one pass is already a whole timed load run that the library should
// not repeat.
BENCHMARK(BM_ServerLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

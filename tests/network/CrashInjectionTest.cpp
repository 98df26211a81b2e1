// Crash injection on the device's stores: a child process writes the save file, the preference
// store (which holds the enciphered buckets) and the points outbox, and moves buckets into the
// outbox, until the parent kills it with SIGKILL at a random point. The next child reports what
// it finds: every store at the state of some completed write, and every point of a moved batch
// either in its bucket or in the outbox (or both, under one identifier), never in neither.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/Stores.h"
#include "network/client/EncryptedSave.h"
#include "network/client/EncryptedSaveKeys.h"
#include "network/client/PointsOutbox.h"
#include "network/client/PointsOutboxSender.h"
#include "tests/support/CrashChild.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestNetworkSettings.h"

namespace {

namespace fs = std::filesystem;
using network::PointsOutbox;
constexpr const char* kEmail = "crash@example.com";
constexpr const char* kChildTest = "CrashChild.DISABLED_WritesStores";

// Large enough that a write takes a while, so kills land inside writes too.
std::string Blob(int step) { return std::string(16000 + step % 997, static_cast<char>('a' + step % 26)) + std::to_string(step); }
nlohmann::json StateOf(int step) { return {{"step", step}, {"blob", Blob(step)}}; }

// The step a stored state is of: 0 when absent, -1 when it is no state any write made.
int StepOf(const nlohmann::json& state) {
  if (state.is_null()) return 0;
  if (!state.is_object() || !state.contains("step") || !state["step"].is_number_integer()) return -1;
  int step = state["step"].get<int>();
  return state.value("blob", std::string()) == Blob(step) ? step : -1;
}

int PrefsStep() {
  auto text = engine::Stores::Prefs().GetString("state");
  if (text.empty()) return 0;
  auto state = nlohmann::json::parse(text, nullptr, false);
  return state.is_discarded() ? -1 : StepOf(state);
}

std::optional<wire::PointsSyncDTO> Bucket() {
  return network::EncryptedSave::secureFetch<std::optional<wire::PointsSyncDTO>>(network::EncryptedSaveKeys::PendingPoints);
}

// The points the device holds: the outbox's, and the bucket's unless it is a moved batch's copy.
std::int64_t HeldPoints() {
  auto& outbox = PointsOutbox::Current();
  std::int64_t total = outbox.PointsOf(kEmail).points;
  if (auto bucket = Bucket(); bucket && !outbox.IsRemnant(*bucket)) total += bucket->Points;
  return total;
}

int CorruptFiles(const fs::path& dir) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().find(".corrupt") != std::string::npos) ++n;
  return n;
}

std::string Guid(long long number) {
  char guid[37];
  std::snprintf(guid, sizeof guid, "00000000-0000-4000-8000-%012lld", number);
  return guid;
}

// The child: reports what the last one left, clears an interrupted move's copy as the program
// does at start, then writes until it is killed. Each change is announced ("b <what> <value>")
// before it starts and confirmed ("e") when it has returned.
TEST(CrashChild, DISABLED_WritesStores) {
  if (vktest::ChildSetting("VK_CRASH_CHILD").empty()) GTEST_SKIP() << "only run as a crash test's child";
  fs::path dir = vktest::ChildSetting("VK_CRASH_DIR");
  long long run = std::stoll(vktest::ChildSetting("VK_CRASH_RUN"));
  testsupport::ScopedNetworkSettings settings{testsupport::TestNetworkConfig()};
  engine::TestEngine engine;
  ASSERT_TRUE(engine::Stores::Open(dir));
  auto& outbox = PointsOutbox::Current();
  int saveStep = StepOf(engine::Stores::Save().GetJson("state"));
  std::ostringstream state;
  state << "state " << saveStep << ' ' << PrefsStep() << ' ' << CorruptFiles(dir) << ' ' << HeldPoints();
  vktest::ChildSay(state.str());
  outbox.ClearBucketRemnants();
  vktest::ChildSay("recovered " + std::to_string(HeldPoints()));
  if (!vktest::ChildSetting("VK_CRASH_VERIFY").empty()) return;

  std::mt19937 rng(vktest::CrashSeed() + static_cast<unsigned>(run));
  for (int step = std::max(saveStep, 0) + 1;; ++step) {
    vktest::ChildSay("b save " + std::to_string(step));
    engine::Stores::Save().SetJson("state", StateOf(step));
    vktest::ChildSay("e");
    vktest::ChildSay("b prefs " + std::to_string(step));
    engine::Stores::Prefs().SetString("state", StateOf(step).dump());
    vktest::ChildSay("e");

    int points = 1 + static_cast<int>(rng() % 50);
    auto bucket = Bucket().value_or(wire::PointsSyncDTO{});
    if (!bucket.SyncGUID) {
      bucket.SyncGUID = Guid(run * 1'000'000 + step);
      bucket.UserEmail = kEmail;
    }
    bucket.Points += points;
    vktest::ChildSay("b points " + std::to_string(points));
    network::EncryptedSave::secureSave(network::EncryptedSaveKeys::PendingPoints, bucket);
    vktest::ChildSay("e");

    if (rng() % 2 == 0) {
      vktest::ChildSay("b points 0");
      network::PointsOutboxSender::MoveBucket(network::OutboxKind::PendingSync, {}, rng() % 3 != 0);
      vktest::ChildSay("e");
    }
    if (outbox.Entries().size() > 3) {
      const auto& first = outbox.Entries().front();
      vktest::ChildSay("b points " + std::to_string(-first.Batch.Points));
      outbox.Remove(first.Guid());
      vktest::ChildSay("e");
    }
  }
}

// What the parent knows: the values of the completed changes, and the change under way.
struct Expected {
  int save = 0, prefs = 0;
  std::int64_t points = 0;
  std::string pendingWhat;
  std::int64_t pendingValue = 0;

  void Apply(const std::string& line) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    if (tag == "b") {
      in >> pendingWhat >> pendingValue;
    } else if (tag == "e") {
      if (pendingWhat == "save") save = static_cast<int>(pendingValue);
      if (pendingWhat == "prefs") prefs = static_cast<int>(pendingValue);
      if (pendingWhat == "points") points += pendingValue;
      pendingWhat.clear();
    }
  }
  bool SaveOk(int found) const { return found == save || (pendingWhat == "save" && found == pendingValue); }
  bool PrefsOk(int found) const { return found == prefs || (pendingWhat == "prefs" && found == pendingValue); }
  bool PointsOk(std::int64_t found) const {
    return found == points || (pendingWhat == "points" && found == points + pendingValue);
  }
};

TEST(CrashInjectionTest, KilledWritesLeaveEveryStoreAtACompletedWriteAndEveryBatchHeld) {
  vktest::TempDir dir;
  const unsigned seed = vktest::CrashSeed();
  const int kills = vktest::CrashKills(60);
  std::mt19937 rng(seed);
  Expected expected;
  int survived = 0, torn = 0;
  for (int run = 0; run <= kills; ++run) {
    const bool last = run == kills;
    std::map<std::string, std::string> env{{"VK_CRASH_DIR", dir.Path().string()},
                                           {"VK_CRASH_SEED", std::to_string(seed)},
                                           {"VK_CRASH_RUN", std::to_string(run)}};
    if (last) env["VK_CRASH_VERIFY"] = "1";
    vktest::CrashChild child(kChildTest, env);
    auto report = child.ReadLine();
    ASSERT_TRUE(report) << "the child did not start (seed " << seed << ", run " << run << ")";
    std::istringstream in(*report);
    std::string tag;
    int save = 0, prefs = 0, corrupt = 0;
    std::int64_t points = 0;
    in >> tag >> save >> prefs >> corrupt >> points;
    ASSERT_EQ(tag, "state");
    bool ok = corrupt == 0 && expected.SaveOk(save) && expected.PrefsOk(prefs) && expected.PointsOk(points);
    if (!ok) ++torn;
    EXPECT_TRUE(ok) << "seed " << seed << ", after kill " << run << ": save " << save << " (expected " << expected.save
                    << "), prefs " << prefs << " (expected " << expected.prefs << "), points " << points << " (expected "
                    << expected.points << ", under way: " << expected.pendingWhat << ' ' << expected.pendingValue
                    << "), files moved aside " << corrupt;
    auto recovered = child.ReadLine();
    ASSERT_TRUE(recovered);
    EXPECT_EQ(*recovered, "recovered " + std::to_string(points)) << "clearing a moved batch's copy lost points, run " << run;
    if (run > 0 && ok) ++survived;
    expected = Expected{save, prefs, points, {}, 0};
    if (last) {
      EXPECT_EQ(child.Wait(), 0);
      break;
    }
    // Kill at a random point: after a random number of completed changes the child goes on
    // writing while the signal is on its way.
    int changes = 1 + static_cast<int>(rng() % 12);
    while (changes > 0) {
      auto line = child.ReadLine();
      ASSERT_TRUE(line) << "the child ended early, run " << run;
      expected.Apply(*line);
      if (*line == "e") --changes;
    }
    // ...and a random moment into the next change (writes take milliseconds here, each synced).
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    child.Kill();
    while (auto line = child.ReadLine()) expected.Apply(*line);
  }
  std::cout << "crash injection (device stores), seed " << seed << ": kills survived " << survived << " of " << kills
            << ", torn or lost " << torn << "\n";
  EXPECT_EQ(survived, kills);
}

}  // namespace

// Random faults of the control API: off by default, only on the listed paths, the same
// sequence from the same seed, and each kind doing what its scripted reply does.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/ServerTestSupport.h"
#include "wire/UserRecords.h"

namespace {

using network::ServiceReply;
using servertest::Code;
using servertest::TestClient;
using servertest::TestWorld;
using wire::UserResponse;

// One letter per registration: s credited, f refused with the fault's code, g unreadable.
std::string Outcomes(TestWorld& world, TestClient& client, const std::string& email, int calls, int firstGuid) {
  std::string pattern;
  for (int i = 1; i <= calls; ++i) {
    // The GUIDs run from firstGuid + 1 to firstGuid + calls. Ranges used in one world must not
    // overlap, or a duplicate would be refused and show as '?'.
    const int guid = firstGuid + i;
    // Uses the plain Post and parses separately, so that an unreadable reply can be told from a
    // refusal.
    auto reply = client.Post("api/user/RegisterPoints", wire::ToJson(servertest::Batch(email, 10, false, guid)));
    auto record = network::ToOptionalRecord<UserResponse>(reply);
    // Any refusal other than the fault's own code gives '?', for example running out of energy, so
    // a mistake in the set-up does not pass as a fault.
    if (!record) pattern += 'g';
    else if (record->Succeeded) pattern += 's';
    else pattern += Code(record->ErrorMessage) == "INTERNAL_ERROR" ? 'f' : '?';
    // An account holds 20 energy, so a run of 40 credited calls would run dry without this refill
    // after every tenth call.
    if (i % 10 == 0) world.Control("refillEnergy", {{"email", email}});
  }
  return pattern;
}

TEST(ServerRandomFaultsTest, OffByDefaultThenReproducibleFromTheSeedOnPointsCallsOnly) {
  std::string first;
  // Each round builds a new world and account, so the seed and the same order of calls are what
  // make the patterns equal.
  for (int round = 0; round < 2; ++round) {
    TestWorld world;
    TestClient client;
    ASSERT_TRUE(servertest::SignUp(client, "chaos@example.com").Succeeded);
    EXPECT_EQ(Outcomes(world, client, "chaos@example.com", 5, 0), "sssss");
    auto on = world.Control("randomFaults", {{"rate", 0.5}, {"kinds", {"fail", "garbage"}}, {"seed", 42}});
    ASSERT_EQ(on["status"], 200) << on.dump();
    // Other calls are never hit.
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(client.Get("api/ServerStatus/status?gameId=vorlakin").kind, ServiceReply::Kind::Text);
    // With a rate of one half over 40 calls, all three outcomes are expected, and the fixed seed
    // keeps that from varying between runs.
    std::string pattern = Outcomes(world, client, "chaos@example.com", 40, 100);
    EXPECT_NE(pattern.find('s'), std::string::npos) << pattern;
    EXPECT_NE(pattern.find('f'), std::string::npos) << pattern;
    EXPECT_NE(pattern.find('g'), std::string::npos) << pattern;
    EXPECT_EQ(pattern.find('?'), std::string::npos) << pattern;
    // A failed or garbled call did nothing: the ledger holds the credited ones only.
    const auto credited = static_cast<size_t>(std::count(pattern.begin(), pattern.end(), 's'));
    // The 5 are the registrations made before the faults were turned on. With 18 credited calls,
    // for example, the ledger would hold 23 entries.
    EXPECT_EQ(world.ControlGet("state")["ledger"].size(), 5u + credited);
    auto counts = world.ControlGet("randomFaults")["counts"];
    // Exactly 40: neither the five earlier registrations nor the ten status calls are counted.
    EXPECT_EQ(counts["calls"], 40);
    // The "fail" kind is counted under "error". The default of 0 covers a kind that has no count
    // yet.
    EXPECT_EQ(counts.value("error", 0) + counts.value("garbage", 0), static_cast<int>(40 - credited));
    if (round == 0) first = pattern;
    else EXPECT_EQ(pattern, first) << "the same seed gives the same faults";
    // A rate of 0 turns the faults off again, with GUIDs from a range not used before.
    world.Control("randomFaults", {{"rate", 0}});
    EXPECT_EQ(Outcomes(world, client, "chaos@example.com", 5, 200), "sssss");
  }
}

TEST(ServerRandomFaultsTest, ATimeOutCommitsThenHoldsAndADelayWaitsThenAnswers) {
  TestWorld world;
  TestClient client;
  ASSERT_TRUE(servertest::SignUp(client, "slow@example.com").Succeeded);
  struct Case {
    const char* kind;
    int guid;
  };
  for (const Case& c : {Case{"timeout", 1}, Case{"delay", 2}}) {
    // A rate of 1 hits each call, and naming a single kind decides which fault it is. Both times
    // are set to 300 ms, so one lower bound serves both cases.
    world.Control("randomFaults", {{"rate", 1}, {"kinds", {c.kind}}, {"holdMs", 300}, {"delayMs", 300}, {"seed", 1}});
    auto start = std::chrono::steady_clock::now();
    auto reply = client.PostRecord<UserResponse>("api/user/RegisterPoints", servertest::Batch("slow@example.com", 10, false, c.guid));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300)) << c.kind;
    // The held call also ends in success here, because the client is still waiting when the 300 ms
    // are over.
    EXPECT_TRUE(reply.Succeeded) << c.kind << " " << Code(reply.ErrorMessage);
    // The GUID number doubles as the expected size: one entry after the first case, two after the
    // second. Keep them in step when adding a case.
    EXPECT_EQ(world.ControlGet("state")["ledger"].size(), static_cast<size_t>(c.guid)) << c.kind;
  }
}

TEST(ServerRandomFaultsTest, BadSettingsAreRefusedAndChangeNothing) {
  TestWorld world;
  // Each body has one fault: no rate, a rate above 1, an unknown kind, an empty list of kinds, a
  // negative hold time, a lower-case error code or an empty path. Apart from the first two, all
  // carry a valid rate, so the rate cannot be the reason.
  for (const nlohmann::json& body :
       {nlohmann::json{{"kinds", {"fail"}}}, nlohmann::json{{"rate", 1.5}}, nlohmann::json{{"rate", 0.3}, {"kinds", {"sideways"}}},
        nlohmann::json{{"rate", 0.3}, {"kinds", nlohmann::json::array()}}, nlohmann::json{{"rate", 0.3}, {"holdMs", -1}},
        nlohmann::json{{"rate", 0.3}, {"errorCode", "lower"}}, nlohmann::json{{"rate", 0.3}, {"paths", {""}}}}) {
    auto answer = world.Control("randomFaults", body);
    EXPECT_EQ(answer["status"], 400) << body.dump();
    EXPECT_EQ(answer["ok"], false) << body.dump();
  }
  // No counts at all means that no refused request switched the faults on, even in part.
  EXPECT_TRUE(world.ControlGet("randomFaults")["counts"].empty());
}

}  // namespace

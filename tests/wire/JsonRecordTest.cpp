/*
 * Covers the JSON form of the wire records in both directions: ToJson must give exact text with
 * members in a fixed order, and FromJson must give back an equal record or nothing. Reading is
 * lenient about missing, extra and differently cased members, but one value of the wrong kind or
 * range makes the whole record unreadable and names its path in the error. The later tests check
 * the records' own helpers: point totals, error replies and the names of enum values.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "wire/AuthRecords.h"
#include "wire/JsonRecord.h"
#include "wire/MoreGamesRecords.h"
#include "wire/PointsSyncDTO.h"
#include "wire/WithdrawRecords.h"
#include "network/client/ReplyRecords.h"

using namespace wire;

namespace {

const std::string kGameId = "vorlakin";

// The result of Parse is dereferenced unchecked, so the text given here must be a valid decimal.
Decimal D(const char* text) { return *Decimal::Parse(text); }

}  // namespace

TEST(JsonRecord, WritesTheSurveyBatchGoldenText) {
  const std::string guid = "3f2b8c1e-7a4d-4e2f-9b6a-0c1d2e3f4a5b";
  // The true flag sends the 500 to SurveyPoints and leaves Points at 0. The timestamp is not set,
  // so its default, the first moment of year 1, appears in the text.
  PointsSyncDTO batch = PointsSyncDTO::ForRegistration(kGameId, 500, true, "a@b.c", 1, "", Decimal(), guid);
  EXPECT_EQ(ToJson(batch),
            R"({"GameId":"vorlakin","Points":0,"SurveyPoints":500,"PointsHeight":1,"eCPM":0.0,"SyncGUID":")" + guid +
                R"(","AdsProvider":"","IsSyncingGuestPoints":false,"UserEmail":"a@b.c","EnergyToSync":0,)"
                R"("energyRechargeTimestamp":"0001-01-01T00:00:00.0000000Z"})");
  PointsSyncDTO ad = PointsSyncDTO::ForRegistration(kGameId, 7, false, "a@b.c", 3, "AppLovin", D("12.50"), guid);
  // With the flag false the same argument lands in Points instead, and SurveyPoints stays 0.
  EXPECT_EQ(ad.Points, 7);
  EXPECT_EQ(ad.SurveyPoints, 0);
  // The decimal is written with the scale it was read with: 12.50 must not shrink to 12.5.
  EXPECT_NE(ToJson(ad).find(R"("eCPM":12.50,)"), std::string::npos);
}

TEST(JsonRecord, WritesEveryMemberInOrderWithNulls) {
  // Unset text members are still written, as null, while the flag is written as false.
  EXPECT_EQ(ToJson(GameItem{}), R"({"StoreId":null,"GameId":null,"GameName":null,"isFeatured":false})");
  EXPECT_EQ(ToJson(UserResponse::ErrorResponse("NETWORK_ERROR")),
            R"({"Succeeded":false,"ErrorMessage":"NETWORK_ERROR","User":null,"GameUserData":null})");
  GameSettingsDTO s;
  // An empty list is engaged but holds nothing, so it must be written as [] and not as null.
  s.Mediation = std::vector<int>{};
  s.RewardedAdEarningsToPoints = 0.4;
  // A whole double still gets a fraction: 1 is written as 1.0, which keeps it apart from an
  // integer member.
  s.InterstitialAdEarningsToPoints = 1;
  std::string json = ToJson(s);
  EXPECT_NE(json.find(R"("Mediation":[],)"), std::string::npos);
  EXPECT_NE(json.find(R"("RewardedAdEarningsToPoints":0.4,"InterstitialAdEarningsToPoints":1.0,)"), std::string::npos);
  GameItem quoted;
  // The quote and the line feed must come out as escapes, while the two bytes of the Cyrillic
  // letter pass through unescaped as UTF-8.
  quoted.GameName = "Say \"hi\"\n\xd0\x9f";
  EXPECT_EQ(ToJson(quoted), R"({"StoreId":null,"GameId":null,"GameName":"Say \"hi\"\n)"
                            "\xd0\x9f"
                            R"(","isFeatured":false})");
}

TEST(JsonRecord, ReadsNamesRegardlessOfCase) {
  const char* declared =
      R"({"Succeeded":true,"ErrorMessage":"X","User":{"Email":"a@b.c","GamePoints":5,"gameData":{"EnergyCount":3}}})";
  const char* lowerCamel =
      R"({"succeeded":true,"errorMessage":"X","user":{"email":"a@b.c","gamePoints":5,"gameData":{"energyCount":3}}})";
  const char* shouting =
      R"({"SUCCEEDED":true,"ERRORMESSAGE":"X","USER":{"EMAIL":"a@b.c","GAMEPOINTS":5,"GAMEDATA":{"ENERGYCOUNT":3}}})";
  // The three texts carry the same values and differ only in the case of the member names, at all
  // three levels of nesting, so one set of checks serves them all.
  for (const char* text : {declared, lowerCamel, shouting}) {
    auto r = FromJson<UserResponse>(text);
    ASSERT_TRUE(r) << text;
    EXPECT_TRUE(r->Succeeded);
    EXPECT_EQ(r->ErrorMessage, "X");
    // The nested records are optional; asserting here stops the test before the lines below
    // dereference an empty one.
    ASSERT_TRUE(r->User);
    EXPECT_EQ(r->User->Email, "a@b.c");
    EXPECT_EQ(r->User->GamePoints, 5);
    ASSERT_TRUE(r->User->gameData);
    EXPECT_EQ(r->User->gameData->EnergyCount, 3);
  }
}

TEST(JsonRecord, ReadingCases) {
  struct Case {
    const char* what;
    const char* json;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*check)(const PointsSyncDTO&);
  };
  const Case cases[] = {
      {"missing members keep defaults", R"({"Points":4})",
       [](const PointsSyncDTO& p) {
         // One present member is enough for a readable record: the absent ones keep an empty text,
         // a zero decimal and the earliest time.
         EXPECT_EQ(p.Points, 4);
         EXPECT_FALSE(p.GameId);
         EXPECT_EQ(p.eCPM, Decimal());
         EXPECT_EQ(p.energyRechargeTimestamp, UtcDateTime());
       }},
      {"extra members are ignored", R"({"Points":4,"Other":{"a":[1,2,{"b":null}]},"Huge":123456789012345678901234567890})",
       [](const PointsSyncDTO& p) { EXPECT_EQ(p.Points, 4); }},
      {"a time with an offset is converted", R"({"energyRechargeTimestamp":"2024-05-01T08:00:00+03:00"})",
       [](const PointsSyncDTO& p) {
         EXPECT_EQ(p.energyRechargeTimestamp.ToIso8601(), "2024-05-01T05:00:00.0000000Z");
       }},
      {"a time without a zone is UTC", R"({"energyRechargeTimestamp":"2024-05-01T08:00:00"})",
       [](const PointsSyncDTO& p) {
         EXPECT_EQ(p.energyRechargeTimestamp.ToIso8601(), "2024-05-01T08:00:00.0000000Z");
       }},
      {"a decimal reads exactly", R"({"eCPM":0.10000000000000000001})",
       [](const PointsSyncDTO& p) { EXPECT_EQ(p.eCPM.ToString(), "0.10000000000000000001"); }},
      {"a decimal keeps its scale", R"({"eCPM":2.50})", [](const PointsSyncDTO& p) { EXPECT_EQ(p.eCPM.ToJson(), "2.50"); }},
      {"a whole decimal", R"({"eCPM":3})", [](const PointsSyncDTO& p) { EXPECT_EQ(p.eCPM.ToJson(), "3.0"); }},
      {"a whole number in float form fits an int", R"({"Points":5.0,"SurveyPoints":1e2})",
       [](const PointsSyncDTO& p) {
         // What counts is whether the value is whole, not how it is spelled: 5.0 reads as 5 and
         // 1e2 as 100.
         EXPECT_EQ(p.Points, 5);
         EXPECT_EQ(p.SurveyPoints, 100);
       }},
      {"the int range ends", R"({"Points":2147483647,"SurveyPoints":-2147483648})",
       [](const PointsSyncDTO& p) {
         // Both ends of the 32-bit range must be accepted; one step further on either side is
         // refused in the next test.
         EXPECT_EQ(p.Points, std::numeric_limits<int>::max());
         EXPECT_EQ(p.SurveyPoints, std::numeric_limits<int>::min());
       }},
      {"the exact spelling wins, before", R"({"Points":2,"points":1})", [](const PointsSyncDTO& p) { EXPECT_EQ(p.Points, 2); }},
      {"the exact spelling wins, after", R"({"points":1,"Points":2})", [](const PointsSyncDTO& p) { EXPECT_EQ(p.Points, 2); }},
      {"otherwise the last spelling", R"({"points":1,"POINTS":3})", [](const PointsSyncDTO& p) { EXPECT_EQ(p.Points, 3); }},
      {"null text", R"({"GameId":null,"AdsProvider":""})",
       [](const PointsSyncDTO& p) {
         // Null and empty text stay different: the first leaves the member without a value, the
         // second gives it an empty string.
         EXPECT_FALSE(p.GameId);
         EXPECT_EQ(p.AdsProvider, "");
       }},
  };
  for (const Case& c : cases) {
    auto p = FromJson<PointsSyncDTO>(c.json);
    ASSERT_TRUE(p) << c.what;
    // The trace adds the case name to failures raised inside check, which cannot see it otherwise.
    SCOPED_TRACE(c.what);
    c.check(*p);
  }
}

TEST(JsonRecord, AValueThatDoesNotFitMakesTheRecordUnreadable) {
  struct Case { const char* what; const char* json; const char* member; };
  // Nothing is converted or clamped to make it fit: "5" in quotes is no int, 1 is no bool, and
  // 2147483648, one past the int range, is not cut down to it.
  for (Case c : {Case{"past the int range", R"({"Points":2147483648})", "Points"},
                 Case{"below the int range", R"({"Points":-2147483649})", "Points"},
                 Case{"far past it", R"({"Points":18446744073709551616})", "Points"},
                 Case{"a fraction in an int", R"({"Points":1.5})", "Points"},
                 Case{"text in an int", R"({"Points":"5"})", "Points"},
                 Case{"a number in a bool", R"({"IsSyncingGuestPoints":1})", "IsSyncingGuestPoints"},
                 Case{"a number in text", R"({"GameId":5})", "GameId"},
                 Case{"text in a decimal", R"({"eCPM":"0.5"})", "eCPM"},
                 Case{"a decimal past 96 bits", R"({"eCPM":1e30})", "eCPM"},
                 Case{"a malformed time", R"({"energyRechargeTimestamp":"tomorrow"})", "energyRechargeTimestamp"},
                 Case{"a number in a time", R"({"energyRechargeTimestamp":0})", "energyRechargeTimestamp"}}) {
    std::string error;
    EXPECT_FALSE(FromJson<PointsSyncDTO>(c.json, &error)) << c.what;
    EXPECT_NE(error.find(c.member), std::string::npos) << c.what << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(FromJson<UserResponse>(R"({"Succeeded":true,"User":{"gameData":{"EnergyCount":1.25}}})", &error));
  // The error joins the member names with dots from the outermost record down, so a bad value deep
  // in a reply can be located.
  EXPECT_EQ(error, "unreadable member User.gameData.EnergyCount");
  // Malformed text gives nothing even when a valid record stands at its start. The list includes
  // trailing text, a trailing comma, a byte that is not UTF-8 and a comment, none of which JSON
  // allows.
  for (const char* notRecord : {"", "nul", "[1]", "5", R"("text")", R"({"Points":1} x)", R"({"Points":1,})",
                                "{\"GameId\":\"\xff\"}", R"({/*c*/"Points":1})"}) {
    EXPECT_FALSE(FromJson<PointsSyncDTO>(notRecord)) << notRecord;
  }
  // The 200 nested lists sit in a member the record does not know, yet the text is refused:
  // ignored members are still parsed and bound by the depth limit.
  std::string deep(200, '[');
  deep += std::string(200, ']');
  EXPECT_FALSE(FromJson<PointsSyncDTO>(R"({"Other":)" + deep + "}"));
  EXPECT_FALSE(FromJson<MoreGamesResponse>(R"({"GamesData":[{"GameId":"a"},{"GameId":7}]})", &error));
  // List positions in the path count from zero, so the second game is [1].
  EXPECT_EQ(error, "unreadable member GamesData[1].GameId");
  // A null among a list's numbers is no member's null: still unreadable.
  EXPECT_FALSE(FromJson<GameSettingsDTO>(R"({"Mediation":[1,null]})", &error));
  EXPECT_EQ(error, "unreadable member Mediation[1]");
}

TEST(JsonRecord, ANullInAValueMemberReadsAsItsDefault) {
  // Records are written with every member, nulls included: a null number, time or flag is a
  // member without a value, like a missing one.
  auto reply = FromJson<UserResponse>(
      R"({"Succeeded":true,"ErrorMessage":null,"User":{"GamePoints":null,"Banned":null,"PingTimestamp":null},)"
      R"("GameUserData":{"EnergyCount":null,"PointsHeight":4,"RechargeTimestamp":null,"Bonus2XCollected":null}})");
  // The dereferences below need this assertion, since FromJson returns an empty optional for an
  // unreadable text.
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->Succeeded);
  EXPECT_EQ(reply->User->GamePoints, 0);
  EXPECT_FALSE(reply->User->Banned);
  EXPECT_EQ(reply->GameUserData->EnergyCount, 0);
  // A real value among the nulls shows that skipping a null does not disturb its neighbours.
  EXPECT_EQ(reply->GameUserData->PointsHeight, 4);
  EXPECT_EQ(reply->GameUserData->RechargeTimestamp, UtcDateTime());
  auto batch = FromJson<PointsSyncDTO>(R"({"Points":null,"eCPM":null,"energyRechargeTimestamp":null,"SurveyPoints":3})");
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->Points, 0);
  EXPECT_TRUE(batch->eCPM.IsZero());
  EXPECT_EQ(batch->SurveyPoints, 3);
  auto settings = FromJson<GameSettingsDTO>(R"({"RewardedAdEarningsToPoints":null,"Version":null})");
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->RewardedAdEarningsToPoints, 0);
  // A value of the wrong kind still makes the record unreadable.
  EXPECT_FALSE(FromJson<UserResponse>(R"({"Succeeded":true,"GameUserData":{"RechargeTimestamp":5}})"));
  EXPECT_FALSE(FromJson<UserResponse>(R"({"Succeeded":"yes"})"));
  // And a successful reply with a null refill time is a success, not "UNKNOWN_ERROR".
  auto coded = network::ToCodedResponse<UserResponse>(
      network::ServiceReply::Text(R"({"Succeeded":true,"GameUserData":{"EnergyCount":5,"RechargeTimestamp":null}})"));
  EXPECT_TRUE(coded.Succeeded);
  // The refill count must survive the conversion, which shows that the record itself was passed on
  // and not an error reply without data.
  EXPECT_EQ(coded.GameUserData->EnergyCount, 5);
}

TEST(JsonRecord, KeepsNullAndEmptyListsApart) {
  auto none = FromJson<User>(R"({"ConnectedGameIDs":null})");
  auto empty = FromJson<User>(R"({"ConnectedGameIDs":[]})");
  auto some = FromJson<User>(R"({"ConnectedGameIDs":["a","b"]})");
  // All three must be readable before their members are looked at; the difference lies inside the
  // records, not in whether reading succeeded.
  ASSERT_TRUE(none && empty && some);
  EXPECT_FALSE(none->ConnectedGameIDs);
  ASSERT_TRUE(empty->ConnectedGameIDs);
  EXPECT_TRUE(empty->ConnectedGameIDs->empty());
  EXPECT_EQ(*some->ConnectedGameIDs, (std::vector<std::string>{"a", "b"}));
  // The difference must survive writing too: an absent list becomes null again and an empty one
  // [].
  EXPECT_NE(ToJson(*none).find(R"("ConnectedGameIDs":null)"), std::string::npos);
  EXPECT_NE(ToJson(*empty).find(R"("ConnectedGameIDs":[])"), std::string::npos);
  // A user without gameData has none.
  auto user = FromJson<User>(R"({"Email":"a@b.c"})");
  ASSERT_TRUE(user);
  EXPECT_FALSE(user->gameData);
  // A JSON null where a record may be absent reads as no record.
  auto nullRecord = FromJson<std::optional<User>>("null");
  // Two optionals are nested here: the outer one says the text was readable, the inner one whether
  // there was a record in it.
  ASSERT_TRUE(nullRecord);
  EXPECT_FALSE(*nullRecord);
}

TEST(JsonRecord, RecordsRoundTrip) {
  User u;
  u.Email = "ä@b.c";
  u.GamePoints = -3;
  // The extremes of a 64-bit integer would lose digits if they passed through a double, which is
  // exact only up to 2^53.
  u.LastAdWatchedTimestamp = std::numeric_limits<std::int64_t>::min();
  u.PingTimestamp = std::numeric_limits<std::int64_t>::max();
  u.ConnectedGameIDs = std::vector<std::string>{"x"};
  // The last argument of FromCivil is 6 ticks, which shows in the seventh fraction digit, so a
  // writer with fewer digits would fail the comparison.
  u.gameData = GameUserData{20, 4, *UtcDateTime::FromCivil(2030, 1, 2, 3, 4, 5, 6), true};
  auto back = FromJson<User>(ToJson(u));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, u);

  PointsSyncDTO p = PointsSyncDTO::ForRegistration(kGameId, 9, false, "e", 2, "Unity", D("0.10000000000000000001"), "g");
  // The odd last tick again needs all seven fraction digits to come back unchanged.
  p.energyRechargeTimestamp = *UtcDateTime::FromTicks(638400000000000001);
  EXPECT_EQ(*FromJson<PointsSyncDTO>(ToJson(p)), p);

  std::map<std::string, std::vector<std::uint8_t>> textures{{"https://x/a.png", {0, 1, 2, 255}}, {"b", {}}};
  // The map orders its keys, so "b" comes first whatever the order above. Bytes are written as
  // Base64: 0, 1, 2 give AAEC, the single 255 gives /w== with its fill, and no bytes give empty
  // text.
  EXPECT_EQ(ToJson(textures), R"({"b":"","https://x/a.png":"AAEC/w=="})");
  EXPECT_EQ(*FromJson<decltype(textures)>(ToJson(textures)), textures);
  EXPECT_FALSE(FromJson<decltype(textures)>(R"({"a":"not base64!"})"));

  // Bare numbers, flags and times can be read and written on their own, without a record around
  // them.
  EXPECT_EQ(*FromJson<int>("42"), 42);
  EXPECT_EQ(*FromJson<bool>("true"), true);
  EXPECT_EQ(ToJson(Text()), "null");
  EXPECT_EQ(*FromJson<UtcDateTime>(ToJson(p.energyRechargeTimestamp)), p.energyRechargeTimestamp);
  EXPECT_EQ(ToJson(1e21), "1e+21");
  // JSON has no spelling for NaN, so null stands in for it.
  EXPECT_EQ(ToJson(std::numeric_limits<double>::quiet_NaN()), "null");
  // A number too small for a double reads as zero, but one too large is refused instead of turning
  // into infinity.
  EXPECT_EQ(*FromJson<double>("1e-400"), 0.0);
  EXPECT_FALSE(FromJson<double>("1e400"));
}

TEST(PointsSyncDTO, TotalPointsAddIn64BitsAndClamp) {
  struct Case { int points, survey, total; };
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  // The sum is taken in 64 bits and then clamped to [0, kMax]. Twice kMax is 4294967294 and ends
  // at kMax, twice kMin is -4294967296 and ends at 0; adding them as int would overflow. -5 + 3
  // gives -2 and so 0.
  for (Case c : {Case{-5, 3, 0}, Case{2, 3, 5}, Case{0, 0, 0}, Case{kMax, kMax, kMax}, Case{kMax, 1, kMax},
                 Case{kMin, kMin, 0}, Case{kMax, -1, kMax - 1}}) {
    PointsSyncDTO p;
    p.Points = c.points;
    p.SurveyPoints = c.survey;
    EXPECT_EQ(p.GetTotalPoints(), c.total) << c.points << " + " << c.survey;
  }
}

TEST(ReplyRecords, ErrorResponsesCarryTheirCodes) {
  auto auth = AuthenticationResponse::ErrorResponse("NETWORK_ERROR");
  EXPECT_FALSE(auth.Succeeded);
  EXPECT_EQ(auth.ErrorMessage, "NETWORK_ERROR");
  // The token is an empty string and not null, unlike the absent User beside it.
  EXPECT_EQ(auth.NotificationToken, "");
  EXPECT_FALSE(auth.User);
  auto user = UserResponse::ErrorResponse("UNKNOWN_ERROR");
  EXPECT_FALSE(user.Succeeded);
  EXPECT_EQ(user.ErrorMessage, "UNKNOWN_ERROR");
  EXPECT_FALSE(user.User);
  auto withdraw = RequestWithdrawResponse::ErrorResponse("X");
  EXPECT_FALSE(withdraw.Succeeded);
  EXPECT_EQ(withdraw.ErrorMessage, "X");
  EXPECT_FALSE(withdraw.withdrawData);
  EXPECT_FALSE(WithdrawPriceResponse::ErrorResponse().Succeeded);
  auto pending = PendingWithdrawResponse::ErrorResponse();
  EXPECT_FALSE(pending.Succeeded);
  EXPECT_FALSE(pending.pendingWithdraw);
  auto history = WithdrawHistoryResponse::ErrorResponse();
  EXPECT_FALSE(history.Succeeded);
  // The count of -1 tells a failed request from a history that truly holds no withdrawals.
  EXPECT_EQ(history.TotalWithdraws, -1);
  EXPECT_FALSE(history.Withdraws);
}

TEST(WithdrawEnums, AreSentByName) {
  EXPECT_EQ(ToJson(RequestWithdrawData::Make(Currency::ETH, "0xabc", WithdrawType::Blockchain)),
            R"({"Currency":"ETH","WalletAddressOrEmail":"0xabc","WithdrawType":"Blockchain"})");
  struct C { Currency c; const char* name; int value; };
  // Names and numeric values are both pinned: reordering the enumerators would change the numbers
  // even if the text stayed right.
  for (C c : {C{Currency::USDT, "USDT", 0}, C{Currency::USD, "USD", 1}, C{Currency::ETH, "ETH", 2}, C{Currency::BTC, "BTC", 3}}) {
    EXPECT_EQ(CurrencyName(c.c), c.name);
    EXPECT_EQ(static_cast<int>(c.c), c.value);
    EXPECT_EQ(ParseCurrency(c.name), c.c);
  }
  struct W { WithdrawType w; const char* name; int value; };
  for (W w : {W{WithdrawType::Blockchain, "Blockchain", 0}, W{WithdrawType::Coinbase, "Coinbase", 1},
              W{WithdrawType::PayPal, "PayPal", 2}}) {
    EXPECT_EQ(WithdrawTypeName(w.w), w.name);
    EXPECT_EQ(static_cast<int>(w.w), w.value);
    EXPECT_EQ(ParseWithdrawType(w.name), w.w);
  }
  // Parsing by name is case-sensitive, so a near miss gives no value instead of a guess.
  EXPECT_FALSE(ParseCurrency("eth"));
  EXPECT_FALSE(ParseWithdrawType("Paypal"));
}

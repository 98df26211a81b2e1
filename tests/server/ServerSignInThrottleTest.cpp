// Password guessing: ten wrong passwords for one account within fifteen minutes lock its
// password sign-in for fifteen minutes of the server's clock, the right password included;
// other accounts and spread-out mistakes are not touched.
#include <gtest/gtest.h>

#include "tests/support/ServerTestSupport.h"

namespace {

using servertest::Code;
using servertest::SignIn;
using servertest::SignUp;
using servertest::TestClient;
using servertest::TestWorld;

constexpr const char* kRight = "correct horse battery";
constexpr const char* kWrong = "wrong horse battery";

TEST(ServerSignInThrottle, ThirtyWrongPasswordsInARowAreTenRefusalsThenALockThatEndsAfterFifteenMinutes) {
  TestWorld world;
  TestClient owner, other, guesser;
  ASSERT_TRUE(SignUp(owner, "owner@example.com", kRight).Succeeded);
  ASSERT_TRUE(SignUp(other, "other@example.com", kRight).Succeeded);
  std::vector<std::string> answers;
  for (int i = 0; i < 30; ++i) {
    answers.push_back(Code(SignIn(guesser, "owner@example.com", kWrong).ErrorMessage));
    world.Clock().Advance(std::chrono::seconds(1));
  }
  std::vector<std::string> expected(10, "WRONG_PASSWORD");
  expected.resize(30, "TOO_MANY_ATTEMPTS");
  EXPECT_EQ(answers, expected);

  // The lock holds for the right password too, and for nobody else.
  EXPECT_EQ(Code(SignIn(owner, "owner@example.com", kRight).ErrorMessage), "TOO_MANY_ATTEMPTS");
  EXPECT_TRUE(SignIn(other, "other@example.com", kRight).Succeeded);
  // Fifteen minutes from the tenth failure (which came 9 s after the first; 21 s have passed since).
  world.Clock().Advance(std::chrono::minutes(15) - std::chrono::seconds(22));
  EXPECT_EQ(Code(SignIn(owner, "owner@example.com", kRight).ErrorMessage), "TOO_MANY_ATTEMPTS");
  world.Clock().Advance(std::chrono::seconds(2));
  EXPECT_TRUE(SignIn(owner, "owner@example.com", kRight).Succeeded);
  // A lock that ran out starts the count afresh.
  EXPECT_EQ(Code(SignIn(guesser, "owner@example.com", kWrong).ErrorMessage), "WRONG_PASSWORD");
}

TEST(ServerSignInThrottle, MistakesSpreadBeyondTheWindowOrEndedByTheRightPasswordLockNothing) {
  TestWorld world;
  TestClient owner;
  ASSERT_TRUE(SignUp(owner, "owner@example.com", kRight).Succeeded);
  auto wrongTimes = [&](int count) {
    for (int i = 0; i < count; ++i) EXPECT_EQ(Code(SignIn(owner, "owner@example.com", kWrong).ErrorMessage), "WRONG_PASSWORD");
  };
  wrongTimes(9);
  world.Clock().Advance(std::chrono::minutes(15));
  wrongTimes(9);  // the first nine fell out of the window
  EXPECT_TRUE(SignIn(owner, "owner@example.com", kRight).Succeeded);
  wrongTimes(9);  // the right password forgot the last nine
  EXPECT_TRUE(SignIn(owner, "owner@example.com", kRight).Succeeded);
  // Unknown accounts are refused as before, however often.
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(Code(SignIn(owner, "nobody@example.com", kWrong).ErrorMessage), "USER_DOES_NOT_EXIST");
}

}  // namespace

// The account and this game's data for it, as the server sends them and the device keeps them.
#pragma once
#include <vector>

#include "wire/JsonRecord.h"

namespace wire {

// This game's data of one user (guests keep one on the device).
struct GameUserData {
  int EnergyCount = 0;
  int PointsHeight = 0;
  // Starts as the zero time of year 1, so a fresh record compares earlier than any present-day
  // time.
  UtcDateTime RechargeTimestamp;  // the next energy refill
  bool Bonus2XCollected = false;

  // Self is deduced, so one list serves both const and mutable records. A member left out here is
  // skipped by every visitor.
  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("EnergyCount", self.EnergyCount);
    visit("PointsHeight", self.PointsHeight);
    visit("RechargeTimestamp", self.RechargeTimestamp);
    visit("Bonus2XCollected", self.Bonus2XCollected);
  }
  // Defaulted, so a new member joins the comparison by itself, whereas VisitMembers must be
  // extended by hand.
  friend bool operator==(const GameUserData&, const GameUserData&) = default;
};

// The account; also the saved account of the device.
struct User {
  Text Email;
  Text Username;
  Text GoogleProviderId;
  Text AppleProviderId;
  Text FacebookProviderId;
  int GamePoints = 0;
  int NumberOfRefferals = 0;
  int AdsWatched = 0;
  bool Banned = false;
  Text InvitedBy;
  bool EmailConfirmed = false;
  Text FirstName;
  Text LastName;
  // A bare integer, not a UtcDateTime as RechargeTimestamp is, so the two cannot be compared
  // directly.
  std::int64_t LastAdWatchedTimestamp = 0;
  Text ReferralCode;
  std::int64_t PingTimestamp = 0;
  Text provider;  // "email", "google" or "facebook"
  // No list and an empty list are different values, and operator== tells them apart.
  std::optional<std::vector<std::string>> ConnectedGameIDs;
  bool HasConnectedNewGame = false;
  Text currentLoginProvider;
  std::optional<GameUserData> gameData;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Email", self.Email);
    visit("Username", self.Username);
    visit("GoogleProviderId", self.GoogleProviderId);
    visit("AppleProviderId", self.AppleProviderId);
    visit("FacebookProviderId", self.FacebookProviderId);
    visit("GamePoints", self.GamePoints);
    // The visitor receives this exact spelling, so correcting it would change the name that is
    // read or written.
    visit("NumberOfRefferals", self.NumberOfRefferals);
    visit("AdsWatched", self.AdsWatched);
    visit("Banned", self.Banned);
    visit("InvitedBy", self.InvitedBy);
    visit("EmailConfirmed", self.EmailConfirmed);
    visit("FirstName", self.FirstName);
    visit("LastName", self.LastName);
    visit("LastAdWatchedTimestamp", self.LastAdWatchedTimestamp);
    visit("ReferralCode", self.ReferralCode);
    visit("PingTimestamp", self.PingTimestamp);
    // Begins in lower case, as do currentLoginProvider and gameData, unlike the other names in
    // this list.
    visit("provider", self.provider);
    visit("ConnectedGameIDs", self.ConnectedGameIDs);
    visit("HasConnectedNewGame", self.HasConnectedNewGame);
    visit("currentLoginProvider", self.currentLoginProvider);
    visit("gameData", self.gameData);
  }
  friend bool operator==(const User&, const User&) = default;
};

// Reply of the user-name, referral, points and deletion calls.
struct UserResponse {
  bool Succeeded = false;
  Text ErrorMessage;
  // The member takes the name of its type, so the type has to be written with its namespace. The
  // same holds for GameUserData below.
  std::optional<wire::User> User;
  std::optional<wire::GameUserData> GameUserData;

  // Puts the code in ErrorMessage and leaves the rest at its defaults: Succeeded false, with
  // neither a user nor game data. Callers can therefore test Succeeded before touching the
  // optionals.
  static UserResponse ErrorResponse(std::string code) {
    UserResponse r;
    r.ErrorMessage = std::move(code);
    return r;
  }
  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Succeeded", self.Succeeded);
    visit("ErrorMessage", self.ErrorMessage);
    visit("User", self.User);
    visit("GameUserData", self.GameUserData);
  }
};

// Reply of the connected-games refresh.
struct UserRefreshGamesResponse {
  // Starts false, so a default-made reply counts as failed. There is no message member here to say
  // why.
  bool Succeeded = false;
  int GamePoints = 0;
  // Empty optional means no list was given, which differs from a list with no games.
  std::optional<std::vector<std::string>> ConnectedGames;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Succeeded", self.Succeeded);
    visit("GamePoints", self.GamePoints);
    visit("ConnectedGames", self.ConnectedGames);
  }
};

// Body of account deletion.
struct DeleteAccountDTO {
  Text UserEmail;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("UserEmail", self.UserEmail);
  }
};

}  // namespace wire

// Bodies and the reply of the sign-in, sign-up, configuration and e-mail calls.
#pragma once
#include "wire/GameSettingsDTO.h"
#include "wire/JsonRecord.h"
#include "wire/NotificationRecords.h"
#include "wire/UserRecords.h"

namespace wire {

// Body of e-mail sign-in and sign-up.
struct EmailLoginData {
  Text email;
  Text password;  // Base64 of the password's UTF-8 bytes
  Text notificationToken;
  Text gameId;
  int gameSettingsVersion = 0;
  int notificationsVersion = 0;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("email", self.email);
    visit("password", self.password);
    visit("notificationToken", self.notificationToken);
    visit("gameId", self.gameId);
    visit("gameSettingsVersion", self.gameSettingsVersion);
    visit("notificationsVersion", self.notificationsVersion);
  }
};

// Body of the password-reset and verification-mail requests.
struct EmailData {
  Text email;

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("email", self.email);
  }
};

// Body of the account verification.
struct VerifyEmailAccountData {
  Text email;
  Text code;  // the six digits the user typed

  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("email", self.email);
    visit("code", self.code);
  }
};

// Reply of the configuration fetch and of every sign-in, sign-out, link and e-mail call.
struct AuthenticationResponse {
  bool Succeeded = false;
  Text ErrorMessage;
  std::optional<wire::User> User;
  Text NotificationToken;
  std::optional<GameSettingsDTO> gameSettings;
  std::optional<wire::GameUserData> GameUserData;
  std::optional<NotificationsDataDTO> NotificationsData;

  static AuthenticationResponse ErrorResponse(std::string code) {
    AuthenticationResponse r;
    r.ErrorMessage = std::move(code);
    r.NotificationToken = std::string();
    return r;
  }
  template <typename Self, typename Visit>
  static void VisitMembers(Self& self, Visit&& visit) {
    visit("Succeeded", self.Succeeded);
    visit("ErrorMessage", self.ErrorMessage);
    visit("User", self.User);
    visit("NotificationToken", self.NotificationToken);
    visit("gameSettings", self.gameSettings);
    visit("GameUserData", self.GameUserData);
    visit("NotificationsData", self.NotificationsData);
  }
};

}  // namespace wire

// Every key the package keeps in the preference store, with the form its value takes.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace network::EncryptedSaveKeys {

inline constexpr const char* SavedAccount = "saved_account";                  // enciphered User
inline constexpr const char* LocalGameData = "local_game_data";               // enciphered GameUserData
inline constexpr const char* LocalPoints = "localPoints";                     // enciphered PointsSyncDTO
inline constexpr const char* PendingPoints = "pendingPoints";                 // enciphered PointsSyncDTO
inline constexpr const char* DoubleBonusGuest = "double_bonus_guest";         // enciphered time
inline constexpr const char* LastPopinBonusShown = "last_popin_bonus_shown";  // enciphered time
inline constexpr const char* CanShowBonusPopin = "can_show_bonus_popin";      // plain bool
inline constexpr const char* HasSeenIntroMenu = "has_seen_intro_menu";        // plain bool
inline constexpr const char* GameSettings = "gameSettings";                   // enciphered settings
inline constexpr const char* LocalAccountData = "LocalAccountData";           // enciphered credentials
inline constexpr const char* ResetPassword = "resetPassword";                 // enciphered time
inline constexpr const char* VerifyEmail = "verifyEmail";                     // enciphered time
inline constexpr const char* FcmToken = "fcm_token";                          // enciphered text
inline constexpr const char* EnergyNotification = "Energy";                   // enciphered int
inline constexpr const char* ReturnPlzNotification = "ReturnPlz";             // enciphered int
inline constexpr const char* SavedNotifications = "saved_notifications";      // enciphered NotificationsDataDTO
inline constexpr const char* AllGamesCache = "allGamesCache";                 // enciphered list of GameItem
inline constexpr const char* RefreshGamesTimestamp = "RefreshGamesTimestamp"; // enciphered time
inline constexpr const char* Textures = "textures";                           // plain map of address to PNG bytes
inline constexpr const char* AppOpenCount = "AppOpenCount";                   // plain int
inline constexpr const char* UseSounds = "useSounds";                         // plain bool
inline constexpr const char* CanVibrate = "canVibrate";                       // plain bool

// An ad network's stored eCPM (enciphered decimal): its name followed by "_eCPM".
inline std::string ECPM(std::string_view advertiserName) { return std::string(advertiserName) + "_eCPM"; }

struct KeyForm {
  const char* key;
  bool enciphered;
};
inline constexpr std::array<KeyForm, 22> kAll = {{
    {SavedAccount, true},       {LocalGameData, true},       {LocalPoints, true},
    {PendingPoints, true},      {DoubleBonusGuest, true},    {LastPopinBonusShown, true},
    {CanShowBonusPopin, false}, {HasSeenIntroMenu, false},   {GameSettings, true},
    {LocalAccountData, true},   {ResetPassword, true},       {VerifyEmail, true},
    {FcmToken, true},           {EnergyNotification, true},  {ReturnPlzNotification, true},
    {SavedNotifications, true}, {AllGamesCache, true},       {RefreshGamesTimestamp, true},
    {Textures, false},          {AppOpenCount, false},       {UseSounds, false},
    {CanVibrate, false},
}};

}  // namespace network::EncryptedSaveKeys

namespace network::DirectPreferenceKeys {

// Written straight to the preference store by their owners, not through EncryptedSave.
inline constexpr const char* ShowPopupTimes = "ShowPopupTimes";
inline constexpr const char* RatingTimestamp = "rating_timestamp";
inline constexpr const char* UserConsent = "UserConsent";
inline constexpr const char* CcpaConsent = "CcpaConsent";
inline constexpr const char* RemoveAds = "RemoveAds";

}  // namespace network::DirectPreferenceKeys

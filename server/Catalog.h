// The network's side of the world: its games (with generated icons), each game's settings
// and notifications with their versions, and the cash-out rates and roads. A new database is
// seeded with a small network around this game. Every function runs inside the caller's
// transaction.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/GameSettingsDTO.h"
#include "wire/MoreGamesRecords.h"
#include "wire/NotificationRecords.h"

namespace server {

class Database;

// Fills an empty catalogue: this game (storeId is its package identifier) and four others,
// settings of version 1 with the package's built-in values, a welcome notification.
void SeedCatalog(Database& db, std::string_view storeId, std::int64_t nowMs);

// The game's id as stored (ids match regardless of letter case); nothing when unknown.
std::optional<std::string> FindGame(Database& db, std::string_view gameId);
// As FindGame, refusing UNKNOWN_GAME.
std::string RequireGame(Database& db, std::string_view gameId);
void AddGame(Database& db, const wire::GameItem& game);
std::vector<wire::GameItem> ListGames(Database& db);
std::optional<std::vector<std::uint8_t>> GameIcon(Database& db, std::string_view gameId);

wire::GameSettingsDTO LoadSettings(Database& db, std::string_view gameId);
void SaveSettings(Database& db, std::string_view gameId, wire::GameSettingsDTO settings);

// The game's notification set; version 0 and no list when it has none.
wire::NotificationsDataDTO LoadNotifications(Database& db, std::string_view gameId);
void SaveNotifications(Database& db, std::string_view gameId, const wire::NotificationsDataDTO& set);

// Cash-out options, kept as named decimal texts ("pointsPerUsd", "usdPerEth", "feeUsdPayPal",
// "available.PayPal", ...).
std::optional<std::string> WithdrawOption(Database& db, std::string_view name);
void SetWithdrawOption(Database& db, std::string_view name, std::string_view value);

}  // namespace server

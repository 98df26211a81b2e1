/*
 * Reads and writes the games, their settings and notification sets, and the cash-out options as
 * SQL on the caller's Database. Settings and notifications share one pair of templates that keep a
 * whole record as JSON text beside its version. SeedCatalog fills an empty database through the
 * same functions that later edits use, so it has no SQL of its own for writing. A game without a
 * settings row reads as the built-in values, and one without notifications as an empty set;
 * neither read stores anything.
 */
#include "server/Catalog.h"

#include "server/Database.h"
#include "server/ErrorCodes.h"
#include "server/IconPainter.h"
#include "server/Refusal.h"
#include "server/Times.h"

namespace server {

namespace {

// Serves both the seeding and the fallback in LoadSettings. A value changed here therefore also
// changes what is answered for a game without a row, while games whose settings are already stored
// keep their old record.
wire::GameSettingsDTO BuiltInSettings(std::string gameId) {
  wire::GameSettingsDTO s;
  s.GameId = std::move(gameId);
  s.Mediation = std::nullopt;
  s.isDisabled = false;
  s.Version = 1;
  s.PointsExchangeRateUSD = wire::Decimal::FromInt64(1'000'000);
  s.DefaultECPM = *wire::Decimal::Parse("0.5");
  s.PangleDefaultECPM = *wire::Decimal::Parse("1.0");
  s.MaxAcceptedECPM = wire::Decimal::FromInt64(20);
  s.MinReward = 25;
  s.RewardedAdEarningsToPoints = 0.4;
  s.InterstitialAdEarningsToPoints = 0.4;
  s.MaxPointsPerUpdate = 20'000;
  s.MaxOfflinePoints = 15'000;
  s.MaxPendingPoints = 100'000;
  s.RequiredAndroidVersion = -1;
  s.RequirediOSVersion = -1;
  s.iOSVersionInReview = -1;
  s.UseAads = true;
  return s;
}

struct SeedGame {
  const char* id;
  const char* storeId;
  const char* name;
  bool featured;
};

constexpr SeedGame kOtherGames[] = {
    {"skyforge", "org.quosa.skyforge", "Skyforge Tycoon", true},
    {"tilecrush", "org.quosa.tilecrush", "Tile Crush Saga", false},
    {"pixelpets", "org.quosa.pixelpets", "Pixel Pets", false},
    {"roadrush", "org.quosa.roadrush", "Road Rush 3D", false},
};

// Payout of one point in US dollars, the prices of the currencies and each road's fee.
constexpr std::pair<const char*, const char*> kWithdrawDefaults[] = {
    {"pointsPerUsd", "10000"},        {"usdPerEth", "2500"},        {"usdPerBtc", "60000"},
    {"usdPerUsdt", "1"},              {"usdPerUsd", "1"},           {"feeUsdBlockchain", "0.5"},
    {"feeUsdCoinbase", "0.1"},        {"feeUsdPayPal", "0.25"},     {"available.Blockchain", "1"},
    {"available.Coinbase", "1"},      {"available.PayPal", "1"},
};

}  // namespace

void SeedCatalog(Database& db, std::string_view storeId, std::int64_t nowMs) {
  auto count = db.Prepare("SELECT COUNT(*) FROM games");
  // One stored game is enough to skip the whole seeding, so a later call does not overwrite
  // settings, notifications or options that have been edited since.
  if (count.Step() && count.Int(0) > 0) return;

  // The order here becomes the order of the list: AddGame numbers this game 0 and the others 1 to
  // 4.
  std::vector<wire::GameItem> games;
  games.push_back({std::string(storeId), std::string("vorlakin"), std::string("Vorlakin"), false});
  for (const auto& g : kOtherGames) games.push_back({g.storeId, g.id, g.name, g.featured});
  for (const auto& g : games) {
    AddGame(db, g);
    SaveSettings(db, *g.GameId, BuiltInSettings(*g.GameId));
  }

  wire::Notification welcome;
  welcome.Id = 1;
  welcome.Type = 0;
  welcome.Title = "Welcome to Vorlakin!";
  welcome.Message = "Knock voxels down, earn Game Points and cash them out across the network's games.";
  welcome.CreatedAt = MsToUtc(nowMs);
  SaveNotifications(db, "vorlakin", {1, std::vector<wire::Notification>{welcome}});

  for (const auto& [name, value] : kWithdrawDefaults) SetWithdrawOption(db, name, value);
}

std::optional<std::string> FindGame(Database& db, std::string_view gameId) {
  auto st = db.Prepare("SELECT game_id FROM games WHERE game_id = ?1");
  st.Bind(1, gameId);
  if (!st.Step()) return std::nullopt;
  return st.Text(0);
}

std::string RequireGame(Database& db, std::string_view gameId) {
  auto game = FindGame(db, gameId);
  if (!game) throw Refusal(codes::UNKNOWN_GAME);
  return *game;
}

// Adds a game or updates the one with that id. On a conflict the store id, name and featured flag
// are replaced, but position, icon and the stored spelling of the id stay as they were at the
// first insert.
void AddGame(Database& db, const wire::GameItem& game) {
  // An empty table gives -1 + 1 = 0; with positions 0 to 4 taken, the next game gets 5.
  auto position = db.Prepare("SELECT COALESCE(MAX(position), -1) + 1 FROM games");
  position.Step();
  db.Prepare(
        "INSERT INTO games (game_id, store_id, name, featured, position, icon) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
        "ON CONFLICT (game_id) DO UPDATE SET store_id = ?2, name = ?3, featured = ?4")
      .Bind(1, game.GameId.value_or(""))
      .Bind(2, game.StoreId.value_or(""))
      .Bind(3, game.GameName.value_or(""))
      .Bind(4, game.isFeatured)
      .Bind(5, position.Int64(0))
      .BindBlob(6, PaintGameIcon(game.GameId.value_or("")))
      .Run();
}

std::vector<wire::GameItem> ListGames(Database& db) {
  auto st = db.Prepare("SELECT store_id, game_id, name, featured FROM games ORDER BY position");
  std::vector<wire::GameItem> games;
  while (st.Step()) games.push_back({st.Text(0), st.Text(1), st.Text(2), st.Bool(3)});
  return games;
}

// Gives nothing both for an unknown game and for one stored without an icon, so the caller cannot
// tell the two apart.
std::optional<std::vector<std::uint8_t>> GameIcon(Database& db, std::string_view gameId) {
  auto st = db.Prepare("SELECT icon FROM games WHERE game_id = ?1 AND icon IS NOT NULL");
  st.Bind(1, gameId);
  if (!st.Step()) return std::nullopt;
  return st.Blob(0);
}

// Settings and notification sets are kept alike: one versioned record per game.
template <typename R>
std::optional<R> LoadVersioned(Database& db, const char* selectSql, std::string_view gameId) {
  // The statement must take the game id as ?1 and return the record's JSON as its first column.
  auto st = db.Prepare(selectSql);
  st.Bind(1, gameId);
  if (!st.Step()) return std::nullopt;
  return wire::FromJson<R>(st.Text(0));
}

// Works for a record type with a Version member. The column is filled from that member, so the two
// agree; the statement takes the id, version and JSON as ?1 to ?3.
template <typename R>
void SaveVersioned(Database& db, const char* upsertSql, std::string_view gameId, const R& record) {
  db.Prepare(upsertSql).Bind(1, gameId).Bind(2, record.Version).Bind(3, wire::ToJson(record)).Run();
}

// Does not check that the game exists: an unknown id also gets the built-in settings, at version
// 1. Callers that care look the game up first.
wire::GameSettingsDTO LoadSettings(Database& db, std::string_view gameId) {
  auto record = LoadVersioned<wire::GameSettingsDTO>(db, "SELECT record FROM game_settings WHERE game_id = ?1", gameId);
  return record ? *record : BuiltInSettings(std::string(gameId));
}

// The copy lets the id inside the record be overwritten, so the JSON names the same game as the
// row even when the caller edited a record that carried another id.
void SaveSettings(Database& db, std::string_view gameId, wire::GameSettingsDTO settings) {
  settings.GameId = std::string(gameId);
  SaveVersioned(db,
                "INSERT INTO game_settings (game_id, version, record) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (game_id) DO UPDATE SET version = ?2, record = ?3",
                gameId, settings);
}

wire::NotificationsDataDTO LoadNotifications(Database& db, std::string_view gameId) {
  return LoadVersioned<wire::NotificationsDataDTO>(db, "SELECT record FROM notification_sets WHERE game_id = ?1", gameId)
      .value_or(wire::NotificationsDataDTO{});
}

void SaveNotifications(Database& db, std::string_view gameId, const wire::NotificationsDataDTO& set) {
  SaveVersioned(db,
                "INSERT INTO notification_sets (game_id, version, record) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (game_id) DO UPDATE SET version = ?2, record = ?3",
                gameId, set);
}

std::optional<std::string> WithdrawOption(Database& db, std::string_view name) {
  auto st = db.Prepare("SELECT value FROM withdraw_options WHERE name = ?1");
  st.Bind(1, name);
  if (!st.Step()) return std::nullopt;
  return st.Text(0);
}

// Stores the text as given, adding or replacing the option. Checking the name and that the value
// is a decimal is left to the caller, as the control route does.
void SetWithdrawOption(Database& db, std::string_view name, std::string_view value) {
  db.Prepare("INSERT INTO withdraw_options (name, value) VALUES (?1, ?2) ON CONFLICT (name) DO UPDATE SET value = ?2")
      .Bind(1, name)
      .Bind(2, value)
      .Run();
}

}  // namespace server

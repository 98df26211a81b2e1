/*
 * Gives a developer HTTP routes under /control to inspect and change the server's state: accounts,
 * cash-outs, catalogue, clock and faulty replies. Every handler is wrapped by route, which parses
 * the body, runs the handler in one database transaction, adds "ok" to the object it returns and
 * turns exceptions into JSON errors. Handlers refuse a request by throwing ControlError, often
 * from the helpers that look up a text member, a user or a game. Forced replies and random faults
 * go to the shared ForcedReplies object instead of the database, once the input has been checked.
 */
#include "server/ControlApi.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "server/Catalog.h"
#include "server/EmailCodes.h"
#include "server/ForcedReplies.h"
#include "server/ServerContext.h"
#include "server/Sessions.h"
#include "server/SyncBudget.h"
#include "server/Users.h"
#include "server/Validation.h"
#include "wire/JsonValue.h"

namespace server {

namespace {

using nlohmann::json;

// A refusal of the control API: its status and a message for the developer.
struct ControlError {
  // Becomes the HTTP status of the response.
  int status;
  // Sent to the client word for word as "error", so it must hold nothing internal.
  std::string message;
};

// An empty body counts as {}, so calls without required members can be sent bare. Arrays and
// single values are refused here because the handlers look members up by name.
json ParseBody(const httplib::Request& request) {
  if (request.body.empty()) return json::object();
  // The last argument turns parse exceptions off; broken text comes back as a discarded value and
  // gets the clearer message below.
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) throw ControlError{400, "the body must be a JSON object"};
  return body;
}

// Without a fallback, a member that is missing or not text is a 400. With one, both cases quietly
// give the fallback.
std::string TextMember(const json& body, const char* name, std::optional<std::string> fallback = std::nullopt) {
  auto it = body.find(name);
  if (it != body.end() && it->is_string()) return it->get<std::string>();
  if (fallback) return *fallback;
  throw ControlError{400, std::string("\"") + name + "\" (text) is required"};
}

// The row is a copy taken at the time of the call. Handlers that compute a new balance from it
// must do so before anything else changes that user's points.
UserRow RequireUser(Database& db, const json& body) {
  auto user = FindUserByEmail(db, TextMember(body, "email"));
  if (!user) throw ControlError{404, "no account has that e-mail address"};
  return *user;
}

// Requests without "gameId" mean this game. The id returned is the stored one, so rows written
// under it match the catalogue's spelling.
std::string GameOf(Database& db, const json& body) {
  auto game = FindGame(db, TextMember(body, "gameId", std::string("vorlakin")));
  if (!game) throw ControlError{404, "no such game"};
  return *game;
}

// Reads text as a record over the values it already holds: members that are missing keep
// their current values.
template <typename R>
void Overlay(R& record, const json& partial) {
  // The wire reader works on its own JSON type, so the partial object is written out as text and
  // parsed again.
  auto doc = wire::JsonValue::Parse(partial.dump());
  std::string path;
  // Read reports where it failed in path; the first character is cut off before the rest is shown.
  // An empty path leaves the message without a member name, which also keeps substr(1) within
  // range.
  if (!doc || !wire::json_detail::Read(*doc, record, path))
    throw ControlError{400, "unreadable member" + (path.empty() ? std::string() : " " + path.substr(1))};
}

// Accepts 1 to 64 characters, so "INTERNAL_ERROR" passes while "internal error" fails on its first
// letter.
bool IsValidCode(const std::string& code) {
  if (code.empty() || code.size() > 64) return false;
  for (char c : code)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.')) return false;
  return true;
}

// Collects the whole state in one JSON object. It runs inside the route's transaction, as the
// other handlers do, and lists rows in a fixed order so that two dumps can be compared. Values
// that may be missing are written as null, which keeps the set of members the same for every row.
json StateDump(ServerContext& context, const ForcedReplies& forced) {
  auto& db = context.db;
  json state;
  state["clockOffsetMs"] = context.clock.OffsetMs();
  state["nowMs"] = context.NowMs();
  json users = json::array();
  auto st = db.Prepare("SELECT id FROM users ORDER BY id");
  while (st.Step()) {
    auto user = LoadUser(db, st.Int64(0));
    // The ids are read first and each user is loaded separately, so an id that yields no user is
    // passed over.
    if (!user) continue;
    json u = {{"email", user->email},
              {"provider", user->provider},
              {"username", user->username ? json(*user->username) : json(nullptr)},
              {"invitedBy", user->invitedBy ? json(*user->invitedBy) : json(nullptr)},
              {"gamePoints", user->gamePoints},
              {"emailConfirmed", user->emailConfirmed},
              {"numberOfReferrals", user->numberOfReferrals},
              {"adsWatched", user->adsWatched},
              {"hasConnectedNewGame", user->hasConnectedNewGame},
              {"doubleBonusGranted", user->doubleBonusGranted},
              {"guestPointsSynced", user->guestPointsSynced},
              {"connectedGames", ConnectedGames(db, user->id)}};
    json linked = json::array();
    // Asks for the providers one at a time, so the list comes out as google, then facebook,
    // whichever was linked first.
    for (const char* provider : {"google", "facebook"})
      if (IdentitySubject(db, user->id, provider)) linked.push_back(provider);
    u["linkedProviders"] = linked;
    json games = json::array();
    // Lists the games that have a game_data row for this user; a connected game without one shows
    // up in connectedGames alone.
    auto gd = db.Prepare(
        "SELECT game_id, energy, points_height, recharge_at, bonus_2x FROM game_data WHERE user_id = ?1 ORDER BY game_id");
    gd.Bind(1, user->id);
    while (gd.Step())
      games.push_back({{"gameId", gd.Text(0)},
                       {"energy", gd.Int(1)},
                       {"pointsHeight", gd.Int(2)},
                       {"rechargeAtMs", gd.Int64(3)},
                       {"bonus2x", gd.Bool(4)}});
    u["games"] = games;
    users.push_back(u);
  }
  state["users"] = users;
  state["sessions"] = CountSessions(db);

  json ledger = json::array();
  // The inner join leaves out entries whose user no longer exists. The rowid settles the order of
  // entries with equal created_at. The eCPM is passed on as text, so its decimal digits do not go
  // through a double.
  auto lg = db.Prepare(
      "SELECT l.sync_guid, u.email, l.game_id, l.kind, l.points, l.survey_points, l.credited, l.doubled, l.ecpm, "
      "l.ads_provider FROM ledger l JOIN users u ON u.id = l.user_id ORDER BY l.created_at, l.rowid");
  while (lg.Step())
    ledger.push_back({{"syncGuid", lg.Text(0)},
                      {"email", lg.Text(1)},
                      {"gameId", lg.Text(2)},
                      {"kind", lg.Text(3)},
                      {"points", lg.Int64(4)},
                      {"surveyPoints", lg.Int64(5)},
                      {"credited", lg.Int64(6)},
                      {"doubled", lg.Bool(7)},
                      {"eCPM", lg.Text(8)},
                      {"adsProvider", lg.IsNull(9) ? json(nullptr) : json(lg.Text(9))}});
  state["ledger"] = ledger;

  json withdrawals = json::array();
  // As in the ledger, the join drops rows without a user. Payout and estimated cost stay text for
  // the same exactness, and the transaction id is null until one is stored.
  auto wd = db.Prepare(
      "SELECT w.id, u.email, w.withdraw_type, w.currency, w.address, w.total_credits, w.payout, w.estimated_cost, "
      "w.status, w.transaction_id FROM withdrawals w JOIN users u ON u.id = w.user_id ORDER BY w.id");
  while (wd.Step())
    withdrawals.push_back({{"id", wd.Int64(0)},
                           {"email", wd.Text(1)},
                           {"withdrawType", wd.Text(2)},
                           {"currency", wd.Text(3)},
                           {"address", wd.Text(4)},
                           {"totalCredits", wd.Int64(5)},
                           {"payout", wd.Text(6)},
                           {"estimatedCost", wd.Text(7)},
                           {"status", wd.Text(8)},
                           {"transactionId", wd.IsNull(9) ? json(nullptr) : json(wd.Text(9))}});
  state["withdrawals"] = withdrawals;

  json games = json::array();
  // Both versions come from the loading functions, so a game with no rows of its own still shows
  // settings version 1 and notifications version 0.
  for (const auto& g : ListGames(db)) {
    std::string id = g.GameId.value_or("");
    games.push_back({{"gameId", id},
                     {"storeId", g.StoreId.value_or("")},
                     {"name", g.GameName.value_or("")},
                     {"isFeatured", g.isFeatured},
                     {"settingsVersion", LoadSettings(db, id).Version},
                     {"notificationsVersion", LoadNotifications(db, id).Version}});
  }
  state["games"] = games;
  json options = json::object();
  auto op = db.Prepare("SELECT name, value FROM withdraw_options ORDER BY name");
  while (op.Step()) options[op.Text(0)] = op.Text(1);
  state["withdrawOptions"] = options;
  state["forcedReplies"] = forced.Count();
  return state;
}

// The names the withdrawOptions route accepts. They match the seeded defaults in Catalog.cpp one
// for one, so a new option has to be added in both places.
constexpr const char* kWithdrawOptionNames[] = {
    "pointsPerUsd",   "usdPerEth",        "usdPerBtc",      "usdPerUsdt",         "usdPerUsd",          "feeUsdBlockchain",
    "feeUsdCoinbase", "feeUsdPayPal",     "available.Blockchain", "available.Coinbase", "available.PayPal",
};

}  // namespace

// Registers the routes on http. The handlers keep references to context and forced, so both must
// outlive the server's last request.
void AddControlRoutes(httplib::Server& http, ServerContext& context, ForcedReplies& forced) {
  // Every control call: one transaction, a JSON answer, ControlError as a 4xx.
  auto route = [&context](auto&& fn) {
    // The handler is copied into the returned lambda because the route's parameter is gone by the
    // time a request arrives.
    return [&context, fn](const httplib::Request& request, httplib::Response& response) {
      json answer;
      int status = 200;
      try {
        // A GET handler gets an empty object and reads its input from the query instead.
        json body = request.method == "POST" ? ParseBody(request) : json::object();
        // The handler must return a JSON object, even an empty one, because "ok" is added to it by
        // name after the transaction.
        answer = context.db.Transact([&] { return fn(request, body); });
        answer["ok"] = true;
      } catch (const ControlError& e) {
        status = e.status;
        answer = {{"ok", false}, {"error", e.message}};
      } catch (const json::exception&) {
        // Reached when a member has another type than the handler asks for, for example "banned":
        // "yes" where a boolean is read. This clause has to stand before the one for
        // std::exception, its base class, or such requests would be answered with 500.
        status = 400;
        answer = {{"ok", false}, {"error", "a member has the wrong kind of value"}};
      } catch (const std::exception& e) {
        // The exception's own text goes to the log with the path; the client sees a fixed message.
        status = 500;
        answer = {{"ok", false}, {"error", "internal error"}};
        engine::Log::Error(std::string("server control: ") + request.path + ": " + e.what());
      }
      response.status = status;
      response.set_content(answer.dump(), "application/json");
    };
  };
  // The handlers run after this function has returned. Capturing db by reference works because it
  // is itself a reference to context.db; an ordinary local variable captured that way would
  // dangle.
  auto& db = context.db;

  http.Get("/control/state", route([&](const httplib::Request&, const json&) { return StateDump(context, forced); }));

  http.Get("/control/outbox", route([&](const httplib::Request& request, const json&) {
             // Stays empty when the query has no "email", which differs from a parameter that is
             // present but blank.
             std::optional<std::string> email;
             if (request.has_param("email")) email = request.get_param_value("email");
             json mails = json::array();
             for (const auto& m : ReadOutbox(db, email))
               mails.push_back({{"to", m.to}, {"kind", m.kind}, {"secret", m.secret}, {"createdAtMs", m.createdAt}});
             return json{{"mails", mails}};
           }));

  http.Post("/control/settings", route([&](const httplib::Request&, const json& body) {
              std::string game = GameOf(db, body);
              auto settings = LoadSettings(db, game);
              // Kept before the overlay, which may write a Version of its own into settings.
              int oldVersion = settings.Version;
              auto partial = body.find("settings");
              if (partial == body.end() || !partial->is_object()) throw ControlError{400, "\"settings\" (object) is required"};
              Overlay(settings, *partial);
              // A Version in the request is stored as sent, even if it is lower. Without one the
              // number goes up by one, so an edit of version 1 is saved as 2.
              if (!partial->contains("Version")) settings.Version = oldVersion + 1;
              SaveSettings(db, game, settings);
              return json{{"version", settings.Version}};
            }));

  http.Post("/control/notifications", route([&](const httplib::Request&, const json& body) {
              std::string game = GameOf(db, body);
              auto set = LoadNotifications(db, game);
              int oldVersion = set.Version;
              // The members of the set stand directly in the body here, not in an inner object as
              // for settings, so "gameId" is removed before the rest is read as a record.
              json partial = body;
              partial.erase("gameId");
              // The call replaces the list instead of adding to it. Since the overlay keeps what
              // the request leaves out, a body without a list stores an empty one.
              set.List = std::vector<wire::Notification>();
              Overlay(set, partial);
              // Same rule as for settings; the first set of a game that had none goes from 0 to 1.
              if (!partial.contains("Version")) set.Version = oldVersion + 1;
              SaveNotifications(db, game, set);
              return json{{"version", set.Version}};
            }));

  http.Post("/control/connectGame", route([&](const httplib::Request&, const json& body) {
              UserRow user = RequireUser(db, body);
              std::string game = GameOf(db, body);
              auto st = db.Prepare("INSERT OR IGNORE INTO connected_games (user_id, game_id, connected_at) VALUES (?1, ?2, ?3)");
              // The insert ignores a pair that is already there, and a count of 0 rows then leads
              // to the 409. This check must come before the points are added, or repeating the
              // call would pay the 1000 points again.
              if (st.Bind(1, user.id).Bind(2, game).Bind(3, context.NowMs()).Run() == 0)
                throw ControlError{409, "the game is already connected"};
              SetGamePoints(db, user.id, user.gamePoints + 1000);
              db.Prepare("UPDATE users SET has_connected_new_game = 1 WHERE id = ?1").Bind(1, user.id).Run();
              // Worked out from the row read at the start, with the same sum as the stored
              // balance: 500 points before the call give 1500 in both.
              return json{{"gamePoints", user.gamePoints + 1000}};
            }));

  http.Post("/control/grantDoubleBonus", route([&](const httplib::Request&, const json& body) {
              UserRow user = RequireUser(db, body);
              // Sets a flag, so repeating the call changes nothing more.
              db.Prepare("UPDATE users SET double_bonus_granted = 1 WHERE id = ?1").Bind(1, user.id).Run();
              return json::object();
            }));

  http.Post("/control/refillEnergy", route([&](const httplib::Request&, const json& body) {
              UserRow user = RequireUser(db, body);
              std::string game = GameOf(db, body);
              std::int64_t now = context.NowMs();
              GameDataRow data = LoadGameData(db, user.id, game, now);
              data.energy = kMaxEnergy;
              // The next recharge is counted from now, so a refill also restarts a wait that was
              // already running.
              data.rechargeAt = now + kEnergyRechargeMs;
              SaveGameData(db, user.id, game, data);
              // The operator's refill is a real grant: the pending syncs' budget is full too.
              SyncBudget budget = LoadSyncBudget(db, user.id, game, data, now);
              // Replaces whatever the loaded budget held. The rest of the budget is saved back as
              // LoadSyncBudget returned it.
              budget.units = kMaxEnergy;
              SaveSyncBudget(db, user.id, game, budget);
              return json{{"energy", data.energy}};
            }));

  http.Post("/control/setBanned", route([&](const httplib::Request&, const json& body) {
              UserRow user = RequireUser(db, body);
              // A body without "banned" bans the user. Sending false lifts the ban but does not
              // bring back the sessions it deleted.
              bool banned = body.value("banned", true);
              db.Prepare("UPDATE users SET banned = ?2 WHERE id = ?1").Bind(1, user.id).Bind(2, banned).Run();
              // A ban ends the account's sessions at once.
              if (banned) DeleteUserSessions(db, user.id);
              return json::object();
            }));

  http.Post("/control/setPoints", route([&](const httplib::Request&, const json& body) {
              UserRow user = RequireUser(db, body);
              auto points = body.find("gamePoints");
              // A number with a fraction or exponent, such as 5.0, is not an integer to the JSON
              // library and is refused. The value replaces the balance; it is not added to it.
              if (points == body.end() || !points->is_number_integer()) throw ControlError{400, "\"gamePoints\" (integer) is required"};
              SetGamePoints(db, user.id, points->get<std::int64_t>());
              return json::object();
            }));

  http.Post("/control/completeWithdrawal", route([&](const httplib::Request&, const json& body) {
              UserRow user = RequireUser(db, body);
              bool succeeded = body.value("succeeded", true);
              // Takes one pending cash-out per call. The update below gives it a final status, so
              // a repeated call cannot find it again and refund the same credits twice.
              auto st = db.Prepare("SELECT id, total_credits FROM withdrawals WHERE user_id = ?1 AND status = 'pending'");
              st.Bind(1, user.id);
              if (!st.Step()) throw ControlError{404, "the account has no pending cash-out"};
              std::int64_t id = st.Int64(0), credits = st.Int64(1);
              // Without a "transactionId" the row gets "0x" and 64 times the letter a, for a
              // failed cash-out as well.
              std::string transaction = TextMember(body, "transactionId", "0x" + std::string(64, 'a'));
              // Both outcomes mark the row as verified and completed; is_sent is set for a success
              // alone.
              db.Prepare(
                    "UPDATE withdrawals SET status = ?2, transaction_id = ?3, is_sent = ?4, is_verified = 1, "
                    "completed_at = ?5 WHERE id = ?1")
                  .Bind(1, id)
                  .Bind(2, succeeded ? "succeeded" : "failed")
                  .Bind(3, transaction)
                  .Bind(4, succeeded)
                  .Bind(5, context.NowMs())
                  .Run();
              // A cash-out that failed gives the points back.
              if (!succeeded) SetGamePoints(db, user.id, user.gamePoints + credits);
              return json{{"id", id}};
            }));

  http.Post("/control/withdrawOptions", route([&](const httplib::Request&, const json& body) {
              for (const auto& [name, value] : body.items()) {
                bool known = false;
                // Compares with the whole list, so names must match exactly, including letter
                // case.
                for (const char* n : kWithdrawOptionNames) known = known || name == n;
                if (!known) throw ControlError{400, "unknown option " + name};
                // Brings the value into the text form the options are stored in: true becomes "1",
                // and the number 0.25 becomes "0.25". Null, arrays and objects become an empty
                // text, which the next check refuses.
                std::string text = value.is_string() ? value.get<std::string>()
                                   : value.is_boolean() ? std::string(value.get<bool>() ? "1" : "0")
                                   : value.is_number() ? value.dump()
                                                       : std::string();
                if (text.empty() || !wire::Decimal::Parse(text)) throw ControlError{400, "option " + name + " needs a number"};
                SetWithdrawOption(db, name, text);
              }
              return json::object();
            }));

  http.Post("/control/forceReply", route([&](const httplib::Request&, const json& body) {
              ForcedReply reply;
              std::string mode = TextMember(body, "mode");
              if (mode == "error") reply.mode = ForcedReply::Mode::Error;
              else if (mode == "empty") reply.mode = ForcedReply::Mode::EmptyBody;
              else if (mode == "emptyObject") reply.mode = ForcedReply::Mode::EmptyObject;
              else if (mode == "garbage") reply.mode = ForcedReply::Mode::Garbage;
              else if (mode == "delay") reply.mode = ForcedReply::Mode::Delay;
              else if (mode == "commitThenGarbage") reply.mode = ForcedReply::Mode::CommitThenGarbage;
              else if (mode == "commitThenHold") reply.mode = ForcedReply::Mode::CommitThenHold;
              else throw ControlError{400, "mode is one of error, empty, emptyObject, garbage, delay, commitThenGarbage, commitThenHold"};
              // The path is optional here and may stay empty, whereas randomFaults refuses an
              // empty one.
              std::string path = TextMember(body, "path", std::string());
              if (!path.empty() && path.front() == '/') path.erase(0, 1);
              // Drops one leading slash and lowers the letters, so "/api/user/SyncOfflinePoints"
              // is kept as "api/user/syncofflinepoints".
              for (char& c : path)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
              reply.path = path;
              reply.errorCode = TextMember(body, "errorCode", std::string("INTERNAL_ERROR"));
              if (!IsValidCode(reply.errorCode)) throw ControlError{400, "errorCode: upper-case letters, digits, _ and ."};
              // 0 means that no status was given and skips the range check; other values must lie
              // in 200 to 599.
              reply.status = body.value("status", 0);
              if (reply.status != 0 && (reply.status < 200 || reply.status > 599)) throw ControlError{400, "status 200..599"};
              int delayMs = body.value("delayMs", 0);
              if (delayMs < 0 || delayMs > 120'000) throw ControlError{400, "delayMs 0..120000"};
              reply.delay = std::chrono::milliseconds(delayMs);
              int count = body.value("count", 1);
              if (count < 1 || count > 1000) throw ControlError{400, "count 1..1000"};
              // Queues the same reply count times. This comes after every check because the queue
              // is not part of the database: a refusal thrown later would leave the replies in it.
              for (int i = 0; i < count; ++i) forced.Push(reply);
              return json{{"queued", forced.Count()}};
            }));

  http.Post("/control/clearForcedReplies", route([&](const httplib::Request&, const json&) {
              forced.Clear();
              return json::object();
            }));

  http.Post("/control/advanceClock", route([&](const httplib::Request&, const json& body) {
              auto seconds = body.find("seconds");
              if (seconds == body.end() || !seconds->is_number() || seconds->get<double>() < 0)
                throw ControlError{400, "\"seconds\" (0 or more) is required"};
              // Fractions count down to the millisecond: 1.5 seconds move the clock by 1500 ms,
              // and 0.0005 seconds by none. As negative values are refused above, this route moves
              // the clock forward or leaves it.
              context.clock.Advance(std::chrono::milliseconds(static_cast<std::int64_t>(seconds->get<double>() * 1000)));
              return json{{"clockOffsetMs", context.clock.OffsetMs()}};
            }));

  http.Post("/control/completePasswordReset", route([&](const httplib::Request&, const json& body) {
              std::string password = TextMember(body, "password");
              // The upper limit counts bytes, so letters outside ASCII use up more than one each.
              // A password that is too long gets the same message as one that is too weak.
              if (!IsAcceptableNewPassword(password) || password.size() > kMaxPasswordBytes)
                throw ControlError{400, "the password needs at least 10 characters"};
              auto hash = context.hasher.Hash(password);
              if (!hash) throw ControlError{500, "hashing failed"};
              // Taken after the password has been accepted and hashed, so a refused password does
              // not cost the user the token.
              auto userId = TakeResetToken(db, TextMember(body, "token"), context.NowMs());
              if (!userId) throw ControlError{404, "unknown or expired reset token"};
              db.Prepare("UPDATE users SET password_hash = ?2 WHERE id = ?1").Bind(1, *userId).Bind(2, *hash).Run();
              // A new password ends every session opened with the old one.
              DeleteUserSessions(db, *userId);
              return json::object();
            }));

  http.Post("/control/addGame", route([&](const httplib::Request&, const json& body) {
              wire::GameItem game;
              // The members of this call are spelled as in the game record, with a capital, unlike
              // "gameId" in the other calls. All three texts are required, though StoreId and
              // GameName may be empty.
              game.GameId = TextMember(body, "GameId");
              game.StoreId = TextMember(body, "StoreId");
              game.GameName = TextMember(body, "GameName");
              game.isFeatured = body.value("isFeatured", false);
              if (game.GameId->empty() || game.GameId->size() > 64) throw ControlError{400, "GameId: 1 to 64 characters"};
              // The cast matters: isalnum is undefined for negative values, which a plain char can
              // hold for bytes above 127.
              for (char c : *game.GameId)
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
                  throw ControlError{400, "GameId: letters, digits, _, - and ."};
              AddGame(db, game);
              if (!FindGame(db, *game.GameId)) throw ControlError{500, "the game was not stored"};
              // Gives a new game a settings row with the built-in values at version 1. For a game
              // that already had settings, the same record is loaded and written back, so adding
              // it again does not reset them.
              auto settings = LoadSettings(db, *game.GameId);
              SaveSettings(db, *game.GameId, settings);
              return json::object();
            }));

  // A share of the points calls fails at random, reproducibly from the seed; rate 0 turns it off.
  http.Post("/control/randomFaults", route([&](const httplib::Request&, const json& body) {
              // Filled completely before it is handed over at the end, so a refused request leaves
              // the earlier fault setup in force.
              RandomFaults faults;
              auto rate = body.find("rate");
              if (rate == body.end() || !rate->is_number() || rate->get<double>() < 0 || rate->get<double>() > 1)
                throw ControlError{400, "\"rate\" (0 to 1) is required"};
              faults.rate = rate->get<double>();
              // Without a seed 0 is used, so two runs that leave it out start from the same one.
              faults.seed = body.value("seed", std::uint64_t{0});
              std::vector<std::string> kinds = body.value("kinds", std::vector<std::string>{"fail", "timeout", "garbage", "delay"});
              for (const auto& kind : kinds) {
                // The words differ from the modes of forceReply: "fail" is its error, and
                // "timeout" its commitThenHold. Naming a kind twice puts it in the list twice.
                if (kind == "fail") faults.kinds.push_back(ForcedReply::Mode::Error);
                else if (kind == "timeout") faults.kinds.push_back(ForcedReply::Mode::CommitThenHold);
                else if (kind == "garbage") faults.kinds.push_back(ForcedReply::Mode::Garbage);
                else if (kind == "delay") faults.kinds.push_back(ForcedReply::Mode::Delay);
                else throw ControlError{400, "kinds are fail, timeout, garbage and delay"};
              }
              // With rate 0 an empty list is accepted, so faults can be switched off without
              // naming a kind.
              if (faults.rate > 0 && faults.kinds.empty()) throw ControlError{400, "kinds: at least one"};
              std::vector<std::string> paths =
                  body.value("paths", std::vector<std::string>{"api/user/RegisterPoints", "api/user/SyncOfflinePoints"});
              // Works on a copy of each path and brings it into the same form as in forceReply. A
              // lone "/" becomes empty and is refused.
              for (auto path : paths) {
                if (!path.empty() && path.front() == '/') path.erase(0, 1);
                for (char& c : path)
                  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
                if (path.empty()) throw ControlError{400, "paths: no empty path"};
                faults.paths.push_back(path);
              }
              faults.errorCode = TextMember(body, "errorCode", std::string("INTERNAL_ERROR"));
              if (!IsValidCode(faults.errorCode)) throw ControlError{400, "errorCode: upper-case letters, digits, _ and ."};
              // The defaults are a delay of 2 seconds and a hold of 11; either may be set from 0
              // to two minutes.
              int delayMs = body.value("delayMs", 2000), holdMs = body.value("holdMs", 11000);
              if (delayMs < 0 || delayMs > 120'000 || holdMs < 0 || holdMs > 120'000)
                throw ControlError{400, "delayMs and holdMs 0..120000"};
              faults.delay = std::chrono::milliseconds(delayMs);
              faults.hold = std::chrono::milliseconds(holdMs);
              forced.SetRandomFaults(std::move(faults));
              return json::object();
            }));
  http.Get("/control/randomFaults", route([&](const httplib::Request&, const json&) {
              json counts = json::object();
              // Copies the counters into an object keyed by name; reading them changes nothing in
              // the fault setup.
              for (const auto& [name, n] : forced.RandomFaultCounts()) counts[name] = n;
              return json{{"counts", counts}};
            }));
}

}  // namespace server

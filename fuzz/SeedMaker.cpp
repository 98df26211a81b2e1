// Writes the seed corpus of every fuzz target into DIR/<target>/: real files of each kind (the
// level models and input description the game ships, stores and enciphered values as the
// program writes them, replies and requests as the client and server exchange them, .vox files
// as the voxel editor writes them, the server's game icons and its ad page).
//
//   vorlakin-fuzz-seeds DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/FileIo.h"
#include "engine/Stores.h"
#include "fuzz/FuzzSupport.h"
#include "game/input/PlayerInput.h"
#include "network/client/StringCipher.h"
#include "server/AdPage.h"
#include "server/Catalog.h"
#include "server/Database.h"
#include "server/DeploymentSettings.h"
#include "server/IconPainter.h"
#include "server/PasswordHasher.h"
#include "server/Router.h"
#include "server/Schema.h"
#include "server/Server.h"
#include "server/ServerClock.h"
#include "server/ServerContext.h"
#include "tests/support/VoxBytes.h"
#include "wire/AuthRecords.h"
#include "wire/Envelope.h"
#include "wire/GameSettingsDTO.h"
#include "wire/JsonRecord.h"
#include "wire/NotificationRecords.h"
#include "wire/PointsSyncDTO.h"
#include "wire/UserRecords.h"
#include "wire/WithdrawRecords.h"

namespace fs = std::filesystem;

namespace {

fs::path root;
int written = 0;

// Seeds may hold zero bytes and bytes above 127, so the length comes from the view and the stream
// is binary; text mode would alter line ends on Windows. An existing file of the same name is
// replaced, so a rerun refreshes the corpus in place.
void Put(const std::string& target, const std::string& name, std::string_view bytes) {
  fs::create_directories(root / target);
  std::ofstream out(root / target / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ++written;
}

std::string Read(const fs::path& file) { return engine::ReadWholeFile(file).data; }

// The order of the twelve texts matters to the callers: StoreSeeds takes texts[1], the user
// record, as the saved account, and ServerSeeds takes positions 0, 3, 6 and 9. Add new records
// with that in mind, or those seeds change their content.
std::vector<std::string> RecordTexts() {
  wire::User user;
  user.Email = "player@example.com";
  user.GamePoints = 1250;
  wire::UserResponse userReply;
  userReply.Succeeded = true;
  userReply.User = user;
  wire::PointsSyncDTO points;
  points.UserEmail = "player@example.com";
  points.Points = 200;
  points.GameId = "vorlakin";
  points.SyncGUID = "5f0c8a5e-2b8e-4d8e-9a52-7c2d1e7f0a11";
  wire::NotificationsDataDTO notes;
  wire::Notification note;
  note.Id = 12;
  note.Title = "Double points";
  notes.List = std::vector<wire::Notification>{note};
  // The records left at their defaults show each type's bare JSON form, and the last two texts are
  // valid JSON that carries no record field.
  return {wire::ToJson(userReply), wire::ToJson(user), wire::ToJson(points), wire::ToJson(notes),
          wire::ToJson(wire::GameSettingsDTO{}), wire::ToJson(wire::EmailLoginData{}),
          wire::ToJson(wire::VerifyEmailAccountData{}), wire::ToJson(wire::RequestWithdrawData{}),
          wire::ToJson(wire::DeleteAccountDTO{}), wire::ToJson(wire::EmailData{}), "{}", "null"};
}

// Each text gives three files, so the twelve texts make thirty-six. The first byte of a seed tells
// how to take the rest: 0 and 3 stand before enciphered text, and the high bit, 0x80, stands
// before plain text.
void ReplySeeds(const std::vector<std::string>& texts) {
  int i = 0;
  for (const auto& text : texts) {
    std::string sealed = wire::SealEnvelope(text, fuzz::DeploymentPassPhrase());
    // The one-character string constructor is needed for the zero byte; a "\0" literal would be
    // read as an empty C string and the prefix would be lost.
    Put("reply", "sealed-" + std::to_string(i), std::string(1, '\0') + sealed);  // status 200, deciphered
    Put("reply", "plain-" + std::to_string(i), std::string(1, '\x80') + text);   // status 200, plain
    Put("reply", "refused-" + std::to_string(i), std::string(1, '\x03') + sealed);  // status 400
    ++i;
  }
}

// The router is built only to learn its list of routes; no request is dispatched here. The schema
// is set up before the context that uses the database.
void ServerSeeds(const std::vector<std::string>& texts) {
  server::Database db{fs::path{}};
  server::MigrateSchema(db);
  server::DeploymentSettings deployment;
  server::ServerClock clock;
  server::ServerContext context{db, deployment, clock, server::PasswordHasher(1)};
  server::Router router;
  // A seed names its route by the position in Routes(), so adding or moving a registration here
  // can make seeds written earlier point at another route.
  server::AddStatusRoutes(router, context);
  server::AddAuthRoutes(router, context);
  server::AddUserRoutes(router, context);
  server::AddPointsRoutes(router, context);
  server::AddWithdrawRoutes(router, context);
  auto routes = router.Routes();
  // The route position has to fit in one byte; the bound stops at 254 as the highest position
  // written.
  for (size_t r = 0; r < routes.size() && r < 0xFF; ++r) {
    // Every third text keeps the corpus small: four texts, each sealed and plain, give eight files
    // for a route.
    for (size_t t = 0; t < texts.size(); t += 3) {
      // The head is the route's position followed by a byte that is 3 with a sealed body and 1
      // with a plain one, so the bit worth 2 tells the two apart.
      std::string head{static_cast<char>(r), '\x03'};
      head += "gameId=vorlakin&email=player%40example.com";
      std::string sealed = wire::SealEnvelope(texts[t], fuzz::DeploymentPassPhrase());
      // The zero byte marks where the query ends and the body starts. It is added as a char, since
      // a zero inside a C string would end the string instead of joining it.
      Put("server_request", routes[r].second + "-" + std::to_string(t) + ".sealed", head + '\0' + sealed);
      head[1] = '\x01';
      Put("server_request", routes[r].second + "-" + std::to_string(t) + ".plain", head + '\0' + texts[t]);
    }
  }
}

void StoreSeeds(const std::vector<std::string>& texts) {
  // The stores work in a scratch folder under the output directory, which is removed once both
  // files are copied, so it does not stay among the target folders.
  fs::path dir = root / ".stores";
  fs::create_directories(dir);
  {
    // The inner block destroys both stores before their files are read, so whatever they write as
    // late as their destructors is in the seeds too.
    engine::PreferenceStore prefs(dir / "prefs.json");
    prefs.SetString("saved_account", network::StringCipher::Encrypt(texts[1], fuzz::DeploymentPassPhrase()));
    prefs.SetInt("AppOpenCount", 3);
    prefs.SetFloat("volume", 0.5f);
    engine::SaveFile save(dir / "save.json");
    save.SetInt("CurrentUserGameLevel", 4);
    save.SetBool("Sound", true);
    save.SetString("name", "Vorlakin");
    save.SetJson("upgrades", nlohmann::json{{"power", 2}, {"shots", 1}});
  }
  Put("stores", "prefs.json", Read(dir / "prefs.json"));
  Put("stores", "save.json", Read(dir / "save.json"));
  fs::remove_all(dir);
  int i = 0;
  for (const auto& text : texts) {
    Put("encrypted_value", "sealed-" + std::to_string(i), network::StringCipher::Encrypt(text, fuzz::DeploymentPassPhrase()));
    Put("encrypted_value", "plain-" + std::to_string(i), text);
    ++i;
  }
}

void ModelSeeds() {
  for (const auto& entry : fs::directory_iterator(fs::path(VK_SOURCE_DIR) / "assets/levels")) {
    // Large models are left out to keep the seeds short: a file of exactly 65536 bytes still
    // passes, one of 65537 does not. The directory walk does not enter subfolders, and it throws
    // if the folder is missing.
    if (entry.path().extension() != ".json" || entry.file_size() > 64 * 1024) continue;
    Put("voxel_model", entry.path().filename().string(), Read(entry.path()));
  }
  Put("input_actions", "player-input.json", game::PlayerInput::kDescription);
}

void VoxSeeds() {
  using namespace vktest;
  // Four voxels in a 2 by 2 by 2 grid, each given as x, y, z and a colour index. The lambda turns
  // the byte vector into a string, a temporary that lives until Put returns.
  Put("vox", "cube.vox",
      [] {
        auto b = VoxFileBytes({SizeChunk(2, 2, 2), XyziChunk({{0, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 3}, {1, 1, 1, 4}})});
        return std::string(b.begin(), b.end());
      }());
  // This one adds a palette and a scene graph: transform 0 leads to group 1, the group to
  // transform 2, and that to shape 3, which shows model 0.
  Put("vox", "scene.vox",
      [] {
        auto b = VoxFileBytes({SizeChunk(3, 1, 1), XyziChunk({{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 9}}), RgbaChunk(),
                               TransformNode(0, 1, ""), GroupNode(1, {2}), TransformNode(2, 3, "4 0 2", "17"),
                               ShapeNode(3, 0)});
        return std::string(b.begin(), b.end());
      }());
}

void TimeSeeds() {
  // The texts differ in form on purpose: seven fraction digits, a zone offset, the compact form, a
  // date without a time, month-first dates, and the last second of year 9999 as the upper edge.
  const char* texts[] = {"2024-03-07T10:15:30.1234567Z", "2024-03-07 10:15:30+02:00", "20240307T101530Z",
                         "2024-03-07", "03/07/2024 10:15:30", "12/31/9999 23:59:59"};
  int i = 0;
  for (const char* t : texts) Put("utc_time", "t" + std::to_string(i++), t);
}

// The icons the server hands out (its catalogue's games), plus the smallest and the largest
// the cache takes and one just past it.
void IconSeeds() {
  server::Database db{fs::path{}};
  server::MigrateSchema(db);
  // The catalogue's rows need the tables, so this must follow MigrateSchema; the query below then
  // finds the icons.
  server::SeedCatalog(db, server::ServerOptions{}.storeId, 0);
  auto st = db.Prepare("SELECT game_id, icon FROM games ORDER BY position");
  while (st.Step()) {
    auto icon = st.Blob(1);
    // Columns count from zero: 0 is the game id, which becomes the file name, and 1 is the icon's
    // bytes.
    Put("icon_image", st.Text(0) + ".png", std::string(icon.begin(), icon.end()));
  }
  for (int side : {1, 16, 1024, 1025}) {
    auto icon = server::PaintGameIcon("vorlakin", side);
    Put("icon_image", "side-" + std::to_string(side) + ".png", std::string(icon.begin(), icon.end()));
  }
}

void WebPageSeeds() {
  server::ServerOptions options;
  Put("web_page", "ad-page.html", server::AdPageHtml("https://127.0.0.1:8443/", options.storeId));
  Put("web_page", "ad-page-other-store.html", server::AdPageHtml("https://example.org/quosa/", "com.example.other"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorlakin-fuzz-seeds DIR\n");
    return 2;
  }
  root = argv[1];
  fuzz::SilenceLog();
  // Lives until main returns, so an engine exists during every seed function.
  engine::Engine engine;
  auto texts = RecordTexts();
  ReplySeeds(texts);
  ServerSeeds(texts);
  StoreSeeds(texts);
  ModelSeeds();
  VoxSeeds();
  TimeSeeds();
  IconSeeds();
  WebPageSeeds();
  std::printf("fuzz seeds: %d files in %s\n", written, root.c_str());
  return 0;
}

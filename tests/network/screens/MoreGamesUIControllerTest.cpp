// The more-games list: when the stored list is used and when the server is asked, what a
// failed or empty answer shows and stores, which game is featured, and the tiles.
#include "tests/network/screens/MoreGamesTestFixture.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"

using namespace network;
using testsupport::Game;

namespace {

using Games = std::vector<wire::GameItem>;

// Checks the more-games list from its two sources, the encrypted store and the server answer that
// the fixture takes from served. The list loads on the first frame after Build, so stores, served
// and icons have to be in place before Frames runs. The tests then compare the tiles, the featured
// panel, the stored list and its time stamp, and later the store buttons, the page and its
// scrolling. This game is left out of the tiles.
class MoreGamesUIControllerTest : public testsupport::MoreGamesTest {
 protected:
  // Writes the time stamp and the list separately, so a case can store one without the other. The
  // hours become whole minutes before they turn into negative ticks: 23 hours puts the stamp 1380
  // minutes in the past.
  void StoreCache(std::optional<double> hoursAgo, const std::optional<Games>& list) {
    if (hoursAgo)
      EncryptedSave::secureSave(EncryptedSaveKeys::RefreshGamesTimestamp,
                                TimeUtils::GetCurrentTime().PlusTicks(-static_cast<std::int64_t>(*hoursAgo * 60) *
                                                                      wire::UtcDateTime::kTicksPerMinute));
    if (list) EncryptedSave::secureSave(EncryptedSaveKeys::AllGamesCache, *list);
  }
  // Read as an optional, so that a stored empty list stays distinct from no list.
  std::optional<Games> Cached() {
    return EncryptedSave::secureFetch<std::optional<Games>>(EncryptedSaveKeys::AllGamesCache);
  }
  std::optional<wire::UtcDateTime> Stamp() {
    return EncryptedSave::secureFetch<std::optional<wire::UtcDateTime>>(EncryptedSaveKeys::RefreshGamesTimestamp);
  }
};

}  // namespace

TEST_F(MoreGamesUIControllerTest, TheStoredListIsUsedForADayAndTheServerIsAskedOtherwise) {
  // oldgame is missing from the server's list, so the tiles tell which of the two lists was used.
  const Games older = {Game("vorlakin"), Game("oldgame")};
  struct Case {
    const char* what;
    std::optional<double> storedHoursAgo;    // nothing: no time stamp stored
    std::optional<Games> stored;
    std::optional<Games> answer;             // what the server answers when asked
    int fetches;
    std::vector<std::string> tiles;
    bool couldNotLoad;
    std::optional<Games> cachedAfter;
    bool stampRenewed;
  };
  const Games five = testsupport::NetworkGames();
  const std::vector<std::string> fourTiles = {"skyforge", "tilecrush", "pixelpets", "roadrush"};
  // The stored list counts only with a stamp less than a day old: 23 hours asks nothing, 25 hours
  // asks once. A failed fetch leaves list and stamp alone, so the old stamp can't hold back the
  // next try. An empty list is a valid answer: it is stored with a new stamp and then used for a
  // day like any other.
  const std::vector<Case> cases = {
      {"nothing stored", std::nullopt, std::nullopt, five, 1, fourTiles, false, five, true},
      {"a list without a time stamp", std::nullopt, older, five, 1, fourTiles, false, five, true},
      {"fetched 23 hours ago", 23, older, five, 0, {"oldgame"}, false, older, false},
      {"fetched 25 hours ago", 25, older, five, 1, fourTiles, false, five, true},
      {"a failed fetch keeps the old list but shows nothing", 25, older, std::nullopt, 1, {}, true, older, false},
      {"an empty list is stored and shows could-not-load", std::nullopt, std::nullopt, Games{}, 1, {}, true, Games{}, true},
      {"an empty list fetched 23 hours ago is shown without asking", 23, Games{}, five, 0, {}, true, Games{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewInstall();
    StoreCache(c.storedHoursAgo, c.stored);
    // Taken after StoreCache and before the load, as the value that a case without a renewed stamp
    // must keep.
    const auto stampBefore = Stamp();
    // Build doesn't reset these records, so each case clears them itself.
    downloads.clear();
    fetches = 0;
    Build();
    // Can follow Build because the fixture reads served only when the list asks, on the next
    // frame.
    served = c.answer;
    Frames();
    EXPECT_EQ(fetches, c.fetches);
    EXPECT_EQ(TileIds(view.list->Tiles()), c.tiles);
    EXPECT_EQ(Active(view.list->couldNotLoadObject), c.couldNotLoad);
    EXPECT_EQ(Active(view.list->gameListObject), !c.couldNotLoad);
    EXPECT_EQ(Cached(), c.cachedAfter);
    if (c.stampRenewed) EXPECT_EQ(Stamp(), TimeUtils::GetCurrentTime());
    else EXPECT_EQ(Stamp(), stampBefore);
    // Outdated games are not offered either: after the failed fetch the store still holds two
    // games, but this list is empty.
    EXPECT_EQ(MoreGamesUIController::AvailableGames().empty(), c.couldNotLoad);
  }
}

TEST_F(MoreGamesUIControllerTest, TheFeaturedGameIsTheFirstFeaturedOtherGame) {
  struct Case {
    const char* what;
    Games list;
    std::optional<std::string> featured;
    std::vector<std::string> tiles;
  };
  // The first featured entry decides. If it is this game, in whatever letter case, the choice
  // falls to the first other entry, featured or not: in the third case that is a, although b is
  // featured. With no featured entry, or no other game, nothing is chosen. The featured game keeps
  // its ordinary tile as well.
  const std::vector<Case> cases = {
      {"the first featured", {Game("vorlakin"), Game("a"), Game("b", true), Game("c", true)}, "b", {"a", "b", "c"}},
      {"none featured", {Game("a"), Game("vorlakin"), Game("b")}, std::nullopt, {"a", "b"}},
      {"this game featured gives the first other", {Game("vorlakin", true), Game("a"), Game("b", true)}, "a", {"a", "b"}},
      {"this game in capitals is this game", {Game("VORLAKIN", true), Game("a")}, "a", {"a"}},
      {"this game in mixed case before another", {Game("x"), Game("VorLakin", true)}, "x", {"x"}},
      {"only this game", {Game("Vorlakin", true)}, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto chosen = MoreGamesUIController::ChooseFeatured(c.list);
    EXPECT_EQ(chosen ? chosen->GameId : std::nullopt, c.featured);

    NewInstall();
    Build();
    served = c.list;
    // The icons must be there before the list loads, since the featured panel stays hidden without
    // its own.
    ServeIcons(c.list);
    Frames();
    EXPECT_EQ(TileIds(view.list->Tiles()), c.tiles);
    EXPECT_EQ(view.list->featuredItem ? view.list->featuredItem->GameId : std::nullopt, c.featured);
    // The featured panel shows once its icon has arrived.
    EXPECT_EQ(Active(view.list->featuredGameEntry), c.featured.has_value());
  }
}

TEST_F(MoreGamesUIControllerTest, TheFeaturedPanelStaysHiddenWhenItsIconFails) {
  Frames();
  // The game is still chosen; only its panel waits for the icon. The game's icon is asked for
  // twice, once by its tile and once by the panel.
  ASSERT_TRUE(view.list->featuredItem);
  EXPECT_FALSE(Active(view.list->featuredGameEntry));
  EXPECT_EQ(downloads.size(), 5u);  // four tiles and the featured panel, none served
}

TEST_F(MoreGamesUIControllerTest, ATileShowsItsGameAndItsButtonOpensTheStoreAndMarksTheVisit) {
  ServeIcons(*served);
  Frames();
  ASSERT_EQ(view.list->Tiles().size(), 4u);
  GameItemController& tile = *view.list->Tiles()[0].Get();
  EXPECT_EQ(tile.title->text, "Game skyforge");
  // The sprite is named after the icon's address, so this also proves that the tile got its own
  // game's icon.
  EXPECT_EQ(tile.image->sprite(), ImageDownloader::SpriteName(ImageDownloader::IconAddress("skyforge")));
  EXPECT_FALSE(MoreGamesBonusController::hasUserOpenedAnotherGame());
  tile.SendToStore();
  EXPECT_TRUE(MoreGamesBonusController::hasUserOpenedAnotherGame());
  // The featured button opens its store without counting as a visit.
  MoreGamesBonusController::hasUserOpenedAnotherGame() = false;
  view.list->SendToFeaturedGameStore();
  EXPECT_FALSE(MoreGamesBonusController::hasUserOpenedAnotherGame());
  std::vector<std::string> pages;
  for (const auto& call : platform.Calls())
    if (call.kind == engine::PlatformCallKind::OpenStorePage) pages.push_back(call.argument);
  // Skyforge is both the first tile and the featured game, so the two buttons open the same page.
  // The argument is the store id with its org.quosa prefix, not the short game id.
  EXPECT_EQ(pages, (std::vector<std::string>{"org.quosa.skyforge", "org.quosa.skyforge"}));
  // A tile without a game hides.
  tile.SetForItem(std::nullopt);
  EXPECT_FALSE(tile.gameObject()->activeSelf());
}

TEST_F(MoreGamesUIControllerTest, ThePageOpensAndClosesAndTheListLoadsWithoutIt) {
  Frames();
  EXPECT_FALSE(MoreGamesView::IsOpen());
  // The list is fetched while the page is still closed, so the bonus set-up, which needs it,
  // doesn't depend on the player opening the page.
  EXPECT_EQ(fetches, 1);
  MoreGamesView::Open();
  EXPECT_TRUE(MoreGamesView::IsOpen());
  Frames();
  EXPECT_EQ(fetches, 1);  // built once per component life
  MoreGamesView::Close();
  EXPECT_FALSE(MoreGamesView::IsOpen());
}

// More games than the page holds: the list scrolls to its last tile.
TEST_F(MoreGamesUIControllerTest, ALongListScrollsToItsLastTile) {
  served = std::vector<wire::GameItem>{};
  // This game is not among the nine, so all of them become tiles.
  for (int i = 0; i < 9; ++i) served->push_back(Game("game" + std::to_string(i), i == 0));
  Frames();
  // The page is opened and given frames before any screen rectangle is read, so the positions
  // compared below come from the shown layout.
  MoreGamesView::Open();
  Frames(3);
  auto* scroll = view.list->gameListObject->GetComponent<engine::ScrollView>();
  ASSERT_NE(scroll, nullptr);
  auto tiles = view.list->gameListRoot->GetComponentsInChildren<GameItemController>();
  ASSERT_EQ(tiles.size(), 9u);
  const engine::Rect viewport = engine::RectTransform::Require(*scroll->gameObject()).ScreenRect();
  // A function and not a stored rectangle, because the tile moves with the scrolling while the
  // viewport stays where it is.
  auto last = [&] { return engine::RectTransform::Require(*tiles.back()->gameObject()).ScreenRect(); };
  EXPECT_GT(scroll->maxOffset(), 0);
  EXPECT_LT(last().yMax(), viewport.y);  // below the list's bottom edge
  // Far more than the content's height, so the view has to stop at its own end for the last tile
  // to land inside. The half unit below allows for rounding.
  scroll->ScrollTo(1e6f);
  Frames();
  EXPECT_GE(last().y, viewport.y - 0.5f);
  EXPECT_LE(last().yMax(), viewport.yMax() + 0.5f);
}

// The server's parts on their own: password hashes, sign-in tokens, URL-safe Base64, input
// checks, session cookies, the database layer, certificates and icons.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "engine/FileIo.h"
#include "engine/crypto/Kdf.h"
#include "tests/support/TempDir.h"
#include "server/Base64Url.h"
#include "server/Catalog.h"
#include "server/Database.h"
#include "server/IconPainter.h"
#include "server/PasswordHasher.h"
#include "server/Schema.h"
#include "server/Sessions.h"
#include "server/SignInToken.h"
#include "server/TlsFiles.h"
#include "server/Validation.h"

namespace {

using namespace server;

// These tests call the server's parts directly, with no server running and no state shared between
// tests. Those that need tables build a fresh Database and run MigrateSchema before touching them,
// then work inside Transact. Times are passed in as plain values, so expiry is tested without
// waiting. Much of the checking is of refusals: bad input must come back as an empty result, false
// or a named problem, and only the database layer reports by throwing.
TEST(PasswordHasherTest, HashesAreSaltedSlowAndChecked) {
  PasswordHasher hasher(2000);
  auto a = hasher.Hash("pässwörd 123");
  auto b = hasher.Hash("pässwörd 123");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b) << "a fresh salt each time";
  // The stored text carries its scheme and iteration count, which is why Verify is static and
  // needs no hasher with matching settings.
  EXPECT_EQ(a->rfind("pbkdf2-sha256$2000$", 0), 0u);
  EXPECT_TRUE(PasswordHasher::Verify("pässwörd 123", *a));
  EXPECT_FALSE(PasswordHasher::Verify("pässwörd 124", *a));
  EXPECT_FALSE(PasswordHasher::Verify("", *a));
  EXPECT_FALSE(hasher.NeedsRehash(*a));
  // A hash made with 2000 iterations still verifies, but a hasher set to 4000 reports it as due
  // for renewal.
  EXPECT_TRUE(PasswordHasher(4000).NeedsRehash(*a));
  // Damaged stored text must give false and not throw: missing fields, a count of zero or a huge
  // one, another scheme, and a salt that is not Base64.
  for (const char* stored : {"", "plain", "pbkdf2-sha256$0$AAAA$AAAA", "pbkdf2-sha256$999999999$AAAA$AAAA",
                             "md5$1$AAAA$AAAA", "pbkdf2-sha256$10$!!$AAAA"})
    EXPECT_FALSE(PasswordHasher::Verify("x", stored)) << stored;
}

TEST(Base64UrlTest, RoundTripsAndIsStrict) {
  // Lengths 0 to 3 cover each way a group can end: one byte gives two characters, two give three,
  // three give four. The last text encodes to "-__-", so it uses both characters that differ from
  // ordinary Base64.
  for (std::string text : {"", "f", "fo", "foo", "\xfb\xff\xfe"}) {
    auto encoded = Base64UrlEncode(engine::AsBytes(text));
    EXPECT_EQ(encoded.find_first_of("+/="), std::string::npos);
    auto decoded = Base64UrlDecode(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(engine::BytesToString(*decoded), text);
  }
  // The bits of fb ff split into 62, 63 and 60, the last filled up with two zero bits, which gives
  // "-", "_" and "8".
  EXPECT_EQ(Base64UrlEncode(engine::AsBytes(std::string("\xfb\xff"))), "-_8");
  // "a" holds only six bits, too few for a byte. "Zh" decodes to "f" with leftover bits that are
  // not zero; accepting it would give "f" a second spelling beside "Zg".
  for (const char* bad : {"a", "Zg==", "Zm+v", "Zm/v", "Zh", "Z g"}) EXPECT_FALSE(Base64UrlDecode(bad)) << bad;
}

class SignInTokenTest : public ::testing::Test {
 protected:
  static constexpr const char* kKey = "key";
  std::chrono::system_clock::time_point now{std::chrono::seconds(1'000'000)};
  // The expiry lies 100 seconds after the fixed now, so an unchanged token is in date.
  SignInClaims claims{"google", "sub-1", std::string("a@b.co"), "client-id", 1'000'100};
  // The defaults match the claims above, so a call names only what it wants to differ.
  TokenCheck Check(const std::string& token, const char* provider = "google", const char* audience = "client-id",
                   const char* key = kKey) {
    return SignInToken::Verify(token, provider, audience, key, now);
  }
};

TEST_F(SignInTokenTest, AValidTokenGivesItsClaims) {
  auto check = Check(SignInToken::Issue(claims, kKey));
  ASSERT_TRUE(check.Ok()) << TokenProblemName(check.problem);
  EXPECT_EQ(check.claims.subject, "sub-1");
  EXPECT_EQ(check.claims.email, "a@b.co");
  // The email is optional: a token without one is valid and leaves the claim empty.
  claims.email.reset();
  auto noEmail = Check(SignInToken::Issue(claims, kKey));
  ASSERT_TRUE(noEmail.Ok());
  EXPECT_FALSE(noEmail.claims.email);
}

TEST_F(SignInTokenTest, Refusals) {
  std::string good = SignInToken::Issue(claims, kKey);
  std::string payload = good.substr(0, good.find('.'));
  // Changed claims are signed again with the right key, so the signature holds and the check under
  // test is what refuses them.
  auto with = [&](SignInClaims c) { return SignInToken::Issue(c, kKey); };
  SignInClaims expired = claims, otherAudience = claims;
  expired.expiresAt = 1'000'000;  // "exp" must lie after now
  otherAudience.audience = "someone-else";
  // Signs any text as a payload, to reach contents that Issue would not be asked to write. The MAC
  // is taken over the JSON itself, before it is encoded.
  auto rawPayload = [&](const std::string& json) {
    auto mac = engine::HmacSha256(engine::AsBytes(std::string(kKey)), engine::AsBytes(json));
    return Base64UrlEncode(engine::AsBytes(json)) + "." + Base64UrlEncode(mac);
  };
  struct Case {
    std::string token;
    const char* provider;
    const char* key;
    TokenProblem problem;
  };
  // The forged MAC of 32 bytes has the length of a real HMAC-SHA256, so it fails as a bad
  // signature and not as malformed. In the raw payloads an "exp" of 2000000 lies after now, so
  // expiry cannot be the cause. An empty key gives NoKey even for a good token.
  const Case cases[] = {
      {SignInToken::Issue(claims, "other key"), "google", kKey, TokenProblem::BadSignature},
      {payload + "." + Base64UrlEncode(engine::AsBytes(std::string(32, 'x'))), "google", kKey, TokenProblem::BadSignature},
      {good, "facebook", kKey, TokenProblem::WrongIssuer},
      {with(otherAudience), "google", kKey, TokenProblem::WrongAudience},
      {with(expired), "google", kKey, TokenProblem::Expired},
      {good, "google", "", TokenProblem::NoKey},
      {"", "google", kKey, TokenProblem::Malformed},
      {payload, "google", kKey, TokenProblem::Malformed},
      {good + ".x", "google", kKey, TokenProblem::Malformed},
      {"!!." + good.substr(good.find('.') + 1), "google", kKey, TokenProblem::Malformed},
      {rawPayload("not json"), "google", kKey, TokenProblem::Malformed},
      {rawPayload(R"({"iss":"google","sub":"","aud":"client-id","exp":2000000})"), "google", kKey, TokenProblem::Malformed},
      {rawPayload(R"({"iss":"google","sub":"s","aud":"client-id","exp":"soon"})"), "google", kKey, TokenProblem::Malformed},
      {rawPayload(R"({"iss":"google","sub":"s","aud":"client-id","exp":2000000,"email":5})"), "google", kKey,
       TokenProblem::Malformed},
      {std::string(SignInToken::kMaxLength + 1, 'a'), "google", kKey, TokenProblem::Malformed},
  };
  for (const auto& c : cases) EXPECT_EQ(Check(c.token, c.provider, "client-id", c.key).problem, c.problem) << c.token;
}

TEST(ValidationTest, InputsFollowThePackagesRules) {
  EXPECT_EQ(NormaliseGuid("0A1B2C3D-0000-4000-8000-00000000000F"), "0a1b2c3d-0000-4000-8000-00000000000f");
  for (const char* bad : {"", "0a1b2c3d00004000800000000000000f", "0a1b2c3d-0000-4000-8000-00000000000g",
                          "0a1b2c3d-0000-4000-8000_00000000000f", "{0a1b2c3d-0000-4000-8000-00000000000f}"})
    EXPECT_FALSE(NormaliseGuid(bad)) << bad;
  EXPECT_EQ(NormaliseVerificationCode("012345"), "012345");
  // The literal is split because a hex escape takes in every hex digit that follows; joined up,
  // "456" would become part of it.
  EXPECT_EQ(NormaliseVerificationCode("\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93" "456"), "123456");  // full-width digits
  EXPECT_EQ(NormaliseVerificationCode("\xE0\xA5\xAF" "00000"), "900000");                          // Devanagari nine
  for (const char* bad : {"12345", "1234567", "12345a", " 12345", ""}) EXPECT_FALSE(NormaliseVerificationCode(bad)) << bad;
  EXPECT_EQ(DecodePassword("cGFzc3dvcmQ="), "password");
  EXPECT_FALSE(DecodePassword(""));
  // Passwords come in ordinary Base64 with its padding, unlike the URL-safe form, which refuses
  // padding.
  EXPECT_FALSE(DecodePassword("cGFzc3dvcmQ"));  // no fill
  // 2000 letters A are well-formed Base64, so the encoding is not what is refused here.
  EXPECT_FALSE(DecodePassword(std::string(2000, 'A')));
  // Ten characters pass and nine fail.
  EXPECT_TRUE(IsAcceptableNewPassword("ten chars!"));
  EXPECT_FALSE(IsAcceptableNewPassword("nine char"));
  // The address is 255 characters long in all.
  EXPECT_FALSE(IsAcceptableEmail(std::string(250, 'a') + "@b.co"));
  EXPECT_EQ(ParseIntQuery(std::string("-1")), -1);
  EXPECT_FALSE(ParseIntQuery(std::string("1x")));
  // Well-formed digits, but more than a 32-bit int can hold; the result is empty, not a wrapped or
  // clipped number.
  EXPECT_FALSE(ParseIntQuery(std::string("99999999999")));
}

TEST(SessionsTest, CookieHeaderParsing) {
  std::string a(43, 'a'), b(43, 'B');
  struct Case {
    std::string header;
    std::vector<std::string> tokens;
  };
  // A token must have exactly 43 characters, the length of 32 bytes in unpadded Base64, all from
  // the URL-safe alphabet. The cookie name is case-sensitive. When the name occurs twice, both
  // tokens are returned in header order, so the caller can try each.
  const Case cases[] = {
      {"vk_session=" + a, {a}},
      {"other=1; vk_session=" + a + "; x=y", {a}},
      {"vk_session=" + a + ";vk_session=" + b, {a, b}},
      {"vk_session=short", {}},
      {"vk_session=" + std::string(42, 'a') + "!", {}},
      {"VK_SESSION=" + a, {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SessionTokensFromCookieHeader(c.header), c.tokens) << c.header;
  EXPECT_NE(SessionCookie(a).find("Secure; HttpOnly"), std::string::npos);
  EXPECT_NE(ExpiredSessionCookie().find("Max-Age=0"), std::string::npos);
}

TEST(SessionsTest, StoredOnlyAsDigestsAndExpireWhenIdle) {
  Database db({});
  MigrateSchema(db);
  db.Transact([&] {
    // The first user in a new table gets id 1, which the session below refers to.
    db.Exec("INSERT INTO users (email, email_key, provider, referral_code, created_at) VALUES ('a@b.co', 'a@b.co', 'email', 'R1', 0)");
    std::string token = CreateSession(db, 1, "email", "vorlakin", 1000);
    EXPECT_EQ(token.size(), 43u);
    auto st = db.Prepare("SELECT token_hash FROM sessions");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Text(0).find(token), std::string::npos);
    // An unknown token ahead of the real one does not end the search.
    auto found = FindSession(db, {std::string(43, 'z'), token}, 2000);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->userId, 1);
    EXPECT_EQ(found->loginProvider, "email");
    // The session was made at 1000, and at exactly that time plus the lifetime it is already over.
    // The lookup at 2000 has not moved this limit.
    EXPECT_FALSE(FindSession(db, {token}, 1000 + kSessionLifetimeMs));
    EXPECT_EQ(CountSessions(db), 0) << "an expired session is removed when met";
  });
}

TEST(DatabaseTest, RefusedTransactionsLeaveNothingBehind) {
  Database db({});
  MigrateSchema(db);
  // One bound value fills the email, its key and the referral code, so inserting the same text
  // twice breaks a uniqueness rule.
  auto insert = [&](const char* email) {
    db.Prepare("INSERT INTO users (email, email_key, provider, referral_code, created_at) VALUES (?1, ?1, 'email', ?1, 0)")
        .Bind(1, email)
        .Run();
  };
  // The exception leaves Transact with its own type after the insert has been undone.
  EXPECT_THROW(db.Transact([&] {
                 insert("a@b.co");
                 throw std::runtime_error("refused");
               }),
               std::runtime_error);
  try {
    // The first insert succeeds and the second fails; both must go, or the count below would be 2.
    db.Transact([&] {
      insert("c@d.co");
      insert("c@d.co");
    });
    FAIL() << "a duplicate key must be refused";
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(e.IsConstraint());
  }
  // Text that looks like SQL is only ever a value.
  db.Transact([&] { insert("x'); DROP TABLE users; --"); });
  int count = db.Transact([&] {
    auto st = db.Prepare("SELECT COUNT(*) FROM users");
    st.Step();
    return st.Int(0);
  });
  // The one row left is the text with the quote in it, so the table survived and both refused
  // transactions were rolled back.
  EXPECT_EQ(count, 1);
}

TEST(DatabaseTest, ANewerSchemaIsRefused) {
  vktest::TempDir dir;
  {
    Database db(dir / "s.db");
    MigrateSchema(db);
    // The block then closes the database, so the check below opens the file afresh and reads the
    // version from it.
    db.Exec("PRAGMA user_version = 99");
  }
  Database db(dir / "s.db");
  EXPECT_THROW(MigrateSchema(db), DatabaseError);
}

TEST(TlsFilesTest, MadeOnceWithPrivateKeysAndReused) {
  vktest::TempDir dir;
  std::string error;
  auto first = EnsureTlsFiles(dir.Path(), &error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(first->caFile, dir.Path() / "ca.pem");
  struct stat st {};
  ASSERT_EQ(::stat(first->keyFile.c_str(), &st), 0);
  // The mask drops the file-type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir.Path() / "tls" / "ca-key.pem").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string ca = engine::ReadWholeFile(first->caFile).data;
  std::string cert = engine::ReadWholeFile(first->certFile).data;

  // File contents are compared, not mere presence, since a newly issued certificate would also
  // exist.
  auto second = EnsureTlsFiles(dir.Path(), &error);
  ASSERT_TRUE(second);
  EXPECT_EQ(engine::ReadWholeFile(second->caFile).data, ca);
  EXPECT_EQ(engine::ReadWholeFile(second->certFile).data, cert);

  // A damaged server certificate is issued anew by the same CA.
  ASSERT_TRUE(engine::WriteFileAtomic(first->certFile, "garbage", 0644));
  auto third = EnsureTlsFiles(dir.Path(), &error);
  ASSERT_TRUE(third);
  // A client that already holds ca.pem can go on using it after the server certificate is
  // replaced.
  EXPECT_EQ(engine::ReadWholeFile(third->caFile).data, ca);
  EXPECT_NE(engine::ReadWholeFile(third->certFile).data, cert);
}

TEST(CatalogTest, SeededOnceWithDistinctIcons) {
  Database db({});
  MigrateSchema(db);
  db.Transact([&] {
    SeedCatalog(db, "org.vorlakin.test", 0);
    // Seeding again must add nothing: the list stays at 5 games and the versions below stay at 1.
    SeedCatalog(db, "org.vorlakin.test", 0);
    auto games = ListGames(db);
    ASSERT_EQ(games.size(), 5u);
    EXPECT_EQ(games[0].StoreId, "org.vorlakin.test");
    // The lookup ignores case and returns the id as stored; a longer name does not match.
    EXPECT_EQ(FindGame(db, "VorLakin"), "vorlakin");
    EXPECT_FALSE(FindGame(db, "vorlakin2"));
    auto a = GameIcon(db, "vorlakin"), b = GameIcon(db, "skyforge");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(LoadSettings(db, "vorlakin").Version, 1);
    EXPECT_EQ(LoadNotifications(db, "vorlakin").Version, 1);
    EXPECT_EQ(LoadNotifications(db, "skyforge").Version, 0);
  });
  auto png = PaintGameIcon("vorlakin", 64);
  // Must stop the test if it fails, because the next check reads bytes 1 to 3, where the PNG
  // signature spells its name.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(PaintGameIcon("vorlakin", 64), png) << "the same id paints the same icon";
}

}  // namespace

/*
 * Checks that text sealed into a JSON object with an enciphered data member can be opened again
 * with the same pass phrase. Opening reports bad input through a kind and a problem text, while
 * sealing with an empty pass phrase either throws or returns nothing, depending on the function
 * called.
 */
#include <gtest/gtest.h>

#include "wire/Envelope.h"
#include "wire/StringCipher.h"

using wire::OpenedEnvelope;

namespace {

constexpr const char* kPass = "TestPassPhrase0123456789";

}  // namespace

TEST(Envelope, SealedTextOpensUnderTheSamePassPhraseOnly) {
  std::string sealed = wire::SealEnvelope(R"({"Succeeded":true})", kPass);
  // With a start position of 0, rfind matches at the beginning or not at all, which makes this a
  // prefix test.
  EXPECT_EQ(sealed.rfind(R"({"data":")", 0), 0u);
  OpenedEnvelope opened = wire::OpenEnvelope(sealed, kPass);
  EXPECT_EQ(opened.kind, OpenedEnvelope::Kind::Text);
  EXPECT_EQ(opened.text, R"({"Succeeded":true})");
  EXPECT_EQ(wire::OpenEnvelope(sealed, "another pass phrase").kind, OpenedEnvelope::Kind::Unreadable);
  EXPECT_EQ(wire::TrySealEnvelope("x", kPass).has_value(), true);
  EXPECT_FALSE(wire::TrySealEnvelope("x", ""));
  EXPECT_THROW(wire::SealEnvelope("x", ""), wire::CipherError);
  EXPECT_EQ(wire::PlainEnvelope(R"(a"b)"), R"({"data":"a\"b"})");
}

TEST(Envelope, ReadingCases) {
  std::string cipher = wire::StringCipher::Encrypt("hi", kPass);
  struct Case {
    const char* name;
    std::string body;
    OpenedEnvelope::Kind kind;
    std::string problem;
  };
  // A missing data member and a null one both count as Null with no problem text. The Unreadable
  // cases share one kind, so the problem text is what tells them apart.
  for (const Case& c : {
           Case{"null", "null", OpenedEnvelope::Kind::Null, ""},
           Case{"no data", "{}", OpenedEnvelope::Kind::Null, ""},
           Case{"null data", R"({"data":null})", OpenedEnvelope::Kind::Null, ""},
           Case{"data in any case", R"({"DATA":")" + cipher + R"("})", OpenedEnvelope::Kind::Text, ""},
           Case{"not JSON", "{", OpenedEnvelope::Kind::Unreadable, "not JSON"},
           Case{"a list", "[]", OpenedEnvelope::Kind::Unreadable, "not an envelope"},
           Case{"numeric data", R"({"data":5})", OpenedEnvelope::Kind::Unreadable, "the envelope's data is not text"},
           Case{"plain data", R"({"data":"hi"})", OpenedEnvelope::Kind::Unreadable,
                "the envelope's data does not decipher"},
       }) {
    OpenedEnvelope opened = wire::OpenEnvelope(c.body, kPass);
    EXPECT_EQ(opened.kind, c.kind) << c.name;
    EXPECT_EQ(opened.problem, c.problem) << c.name;
    // The opened text is compared just for the Text kind; the other kinds are judged by kind and
    // problem.
    if (c.kind == OpenedEnvelope::Kind::Text) {
      EXPECT_EQ(opened.text, "hi") << c.name;
    }
  }
}

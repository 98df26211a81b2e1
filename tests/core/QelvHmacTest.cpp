#include <gtest/gtest.h>

#include <string>

#include "core/QelvHmac.h"

TEST(QelvHmacTest, KnownVectors) {
  struct Case {
    std::string key, data, hex;
  };
  const Case cases[] = {
      {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
      {"key", "The quick brown fox jumps over the lazy dog",
       "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8"},
      // RFC 4231 test case 2.
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      // RFC 4231 test case 1: twenty 0x0b bytes.
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
  };
  for (const Case& c : cases) {
    std::string h = core::QelvHmac::Hash(c.key, c.data);
    EXPECT_EQ(h, c.hex);
    EXPECT_EQ(h.size(), 64u);
  }
}

TEST(QelvHmacTest, HashesUtf8Bytes) {
  // Cyrillic text is hashed as its UTF-8 bytes: the same bytes give the same digest.
  EXPECT_EQ(core::QelvHmac::Hash("ключ", "Загрузка..."),
            core::QelvHmac::Hash("\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", "\xD0\x97\xD0\xB0\xD0\xB3\xD1\x80\xD1\x83\xD0\xB7\xD0\xBA\xD0\xB0..."));
  EXPECT_NE(core::QelvHmac::Hash("a", "b"), core::QelvHmac::Hash("b", "a"));
}

/*
 * Checks that equal SharedName texts are interned once and go when their last holder does, and
 * that renaming one GameObject leaves another of the same name alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/GameObject.h"
#include "engine/SharedName.h"
#include "tests/support/TestEngine.h"

using namespace engine;

TEST(SharedName, EqualTextsAreKeptOnceAndGoWithTheirLastHolder) {
  // Counts are compared with this baseline, since other names may already be interned.
  const size_t before = SharedName::InternedCount();
  {
    SharedName a = "Voxel", b = std::string("Voxel"), c;
    EXPECT_EQ(SharedName::InternedCount(), before + 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, "Voxel");
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(c, "");
    c = a;
    a = "Stone";
    EXPECT_EQ(SharedName::InternedCount(), before + 2);
    EXPECT_EQ(c.str() + "/" + a, "Voxel/Stone");
    b = "";
    c = std::string();
    // a still holds "Stone", while b and c are now empty and an empty name takes no entry, so one
    // text remains.
    EXPECT_EQ(SharedName::InternedCount(), before + 1) << "nobody holds \"Voxel\" any more";
  }
  EXPECT_EQ(SharedName::InternedCount(), before);
}

TEST(SharedName, ObjectsNamedAlikeShareOneTextAndRenamingOneLeavesTheOthers) {
  TestEngine engine;
  GameObject* a = GameObject::Create("Stone");
  GameObject* b = GameObject::Create("Stone");
  EXPECT_EQ(a->name, b->name);
  a->name = "Moved";
  EXPECT_EQ(b->name, "Stone");
  EXPECT_EQ(std::string(a->name), "Moved");
  a->tag = "MainCamera";
  EXPECT_EQ(a->tag, "MainCamera");
  EXPECT_TRUE(b->tag.empty());
  engine.Shutdown();
}

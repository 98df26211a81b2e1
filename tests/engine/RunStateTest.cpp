/*
 * Tests that state kept for one engine run ends with that run and does not reach the next. The
 * lifetime of a TestEngine is one run, so a test ends a run by closing a block and then examines a
 * new engine. RunState makes its object on first use while FindRunState only looks, so checks for
 * absence use the latter. The longer tests do the same for registries, stores, cameras, canvases
 * and object handles, including slots that a later object takes again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/RunState.h"
#include "engine/Stores.h"
#include "engine/Templates.h"
#include "tests/support/TestEngine.h"
#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiParts.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {
// With destroyed set, the destructor writes to that vector, so the vector must outlive the engine
// that owns the state.
struct Tally {
  int count = 0;
  std::vector<std::string>* destroyed = nullptr;
  ~Tally() {
    if (destroyed) destroyed->push_back("tally");
  }
};

// The test must set log before the object is destroyed, because OnDestroy writes through it
// without a check.
struct Reporter : Component {
  std::vector<std::string>* log = nullptr;
  void OnDestroy() override {
    // The run's state is still there while the scenes go.
    log->push_back("component sees tally " + std::to_string(RunState<Tally>().count));
  }
};
}  // namespace

TEST(RunStateTest, OneStatePerRunMadeOnFirstUse) {
  EXPECT_EQ(FindRunState<Tally>(), nullptr) << "no engine runs";
  {
    TestEngine run;
    EXPECT_EQ(FindRunState<Tally>(), nullptr);
    ++RunState<Tally>().count;
    ++RunState<Tally>().count;
    EXPECT_EQ(RunState<Tally>().count, 2);
    EXPECT_EQ(FindRunState<Tally>(), &RunState<Tally>());
  }
  TestEngine next;
  // Has to come before the RunState call below, which would create the object.
  EXPECT_EQ(FindRunState<Tally>(), nullptr);
  EXPECT_EQ(RunState<Tally>().count, 0);
}

TEST(RunStateTest, DestroyedWithTheEngineAfterItsScenes) {
  // Declared outside the block, since both entries are written while the engine is being
  // destroyed.
  std::vector<std::string> log;
  {
    TestEngine run;
    RunState<Tally>().count = 7;
    RunState<Tally>().destroyed = &log;
    GameObject::Create("reporter")->AddComponent<Reporter>()->log = &log;
  }
  EXPECT_EQ(log, (std::vector<std::string>{"component sees tally 7", "tally"}));
}

// Whatever one run registered, opened, enabled or made, the next run does not see.
TEST(RunStateTest, TwoRunsInSequenceShareNothing) {
  vktest::TempDir dir;
  Ref<GameObject> fromFirst;
  std::uint32_t firstSlot = 0;
  {
    TestEngine run;
    SceneRegistry::Register("First", [](const Scene&) {});
    Templates::Register("Thing", [](GameObject&) {});
    ASSERT_TRUE(Stores::Open(dir.Path()));
    ASSERT_TRUE(Stores::Prefs().SetInt("k", 1));
    ASSERT_TRUE(Stores::Save().SetInt("k", 1));
    GameObject* camera = GameObject::Create("camera");
    camera->tag = Camera::kMainCameraTag;
    camera->AddComponent<Camera>();
    GameObject::Create("virtual")->AddComponent<VirtualCamera>();
    GameObject::Create("canvas")->AddComponent<Canvas>();
    run.Step();
    // These checks prove that the first run really had a camera, a virtual camera and a canvas;
    // otherwise their absence later would show nothing.
    ASSERT_NE(Camera::main(), nullptr);
    ASSERT_EQ(VirtualCamera::All().size(), 1u);
    ASSERT_EQ(Canvas::RootCanvases().size(), 1u);
    fromFirst = GameObject::Create("kept");
    // Noted while the object lives, because the handle leads to nothing after the run.
    firstSlot = fromFirst->InstanceId();
    EXPECT_GT(Object::LiveCount(), 0u);
  }
  TestEngine next;
  EXPECT_FALSE(SceneRegistry::Has("First"));
  EXPECT_TRUE(SceneRegistry::Names().empty());
  EXPECT_FALSE(Templates::Has("Thing"));
  EXPECT_TRUE(Stores::DataDir().empty());
  EXPECT_FALSE(Stores::Prefs().HasKey("k"));
  EXPECT_FALSE(Stores::Save().HasKey("k"));
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_TRUE(Camera::allCameras().empty());
  EXPECT_TRUE(VirtualCamera::All().empty());
  EXPECT_TRUE(CameraBrain::All().empty());
  EXPECT_TRUE(Canvas::RootCanvases().empty());
  // Checked before the loop below makes new objects, which would raise the count.
  EXPECT_EQ(Object::LiveCount(), 0u);
  // A handle kept from the first run finds nothing, even once the slot is taken again.
  GameObject* fresh = nullptr;
  // Makes at most 64 objects and stops once an id reaches firstSlot. A handle that compared only
  // the slot could then find a stranger.
  for (int i = 0; i < 64 && (!fresh || fresh->InstanceId() < firstSlot); ++i) fresh = GameObject::Create("new");
  EXPECT_FALSE(fromFirst.Alive());
  EXPECT_EQ(fromFirst.Get(), nullptr);
}

// The UI parts cache answers for an object, never for a later one in its slot or at its address.
TEST(RunStateTest, UiPartsOfAnObjectNeverAnswerForItsSuccessor) {
  TestEngine run;
  GameObject* first = GameObject::Create("first");
  RectTransform::Require(*first);
  first->AddComponent<Text>();
  // This lookup also fills the cache, so there is an old answer that could wrongly be given later.
  ASSERT_NE(UiParts::Of(*first).text, nullptr);
  const std::uint32_t slot = first->InstanceId();
  DestroyImmediate(first);
  GameObject* later = nullptr;
  for (int i = 0; i < 64 && (!later || later->InstanceId() != slot); ++i) {
    later = GameObject::Create("later");
    RectTransform::Require(*later);
  }
  // Without the same slot the checks below would prove nothing, so the test stops here if 64 tries
  // did not bring it back.
  ASSERT_EQ(later->InstanceId(), slot) << "the slot is taken again";
  // The later object has a RectTransform but no Text, so an answer left over from the first would
  // show up as a text that is not null.
  EXPECT_EQ(UiParts::Of(*later).text, nullptr);
  EXPECT_NE(UiParts::Of(*later).rect, nullptr);
}

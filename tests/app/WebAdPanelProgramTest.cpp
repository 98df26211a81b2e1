// The web-ad panel in the real program (--debug-view webad): the embedded server's ad page drawn in
// the band between the guest's header and footer, its links as buttons, over the lobby.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

using nlohmann::json;

namespace {
// Reads the whole file in binary. A file that cannot be opened gives an empty string, which then
// fails the size check on the screenshot or makes the JSON parse throw.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Depth-first search that tests a node before its children and compares whole names, so the first
// match in document order wins. The result points into the given tree, or is null when nothing
// matches.
const json* Find(const json& node, const std::string& name) {
  if (node.contains("name") && node["name"] == name) return &node;
  if (node.contains("children"))
    for (const json& c : node["children"])
      if (const json* found = Find(c, name)) return found;
  return nullptr;
}

// Looks at the top-level canvases only and expects the dump to have that array. The pointer it
// returns lives only as long as the dump.
const json* CanvasNamed(const json& dump, const std::string& name) {
  for (const json& c : dump["canvases"])
    if (c["name"] == name) return &c;
  return nullptr;
}
}  // namespace

TEST(WebAdPanelProgramTest, TheDebugSwitchOpensThePanelWithTheServersAdPageInTheBand) {
  vktest::TempDir dir;
  const auto data = dir / "data", shot = dir / "webad.png", dump = dir / "ui.json";
  auto run = vktest::RunProgram({"--screenshot", shot.string(), "--screenshot-frame", "400", "--debug-view", "webad",
                                 "--data-dir", data.string(), "--dump-ui", dump.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string png = Read(shot);
  // The size is asserted first because the format's signature is eight bytes long; its letters
  // follow one leading byte, hence the offset of 1.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // The pointers found below all refer into this object, so it must stay alive and unchanged until
  // the end of the test.
  json ui = json::parse(Read(dump));
  const json* view = CanvasNamed(ui, "WebViewObject");
  ASSERT_NE(view, nullptr) << "the web view draws on its own canvas";
  const json* band = Find(*view, "WebViewBand");
  ASSERT_NE(band, nullptr);
  EXPECT_TRUE((*band)["activeInHierarchy"].get<bool>());
  // The texts are searched in the canvas's serialized JSON, so they count wherever they sit
  // beneath it.
  EXPECT_NE(view->dump().find("Quosa Games: play more, earn more"), std::string::npos);
  EXPECT_NE(view->dump().find("Visit the network's site"), std::string::npos);
  EXPECT_NE(view->dump().find("Get Vorlakin on the store"), std::string::npos);

  const json* package = CanvasNamed(ui, "PackageCanvas");
  ASSERT_NE(package, nullptr);
  const json* panel = Find(*package, "AadsDoublePointsPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE((*panel)["activeInHierarchy"].get<bool>());
  EXPECT_TRUE((*Find(*panel, "GuestHeader"))["activeInHierarchy"].get<bool>());
  EXPECT_TRUE((*Find(*panel, "GuestFooter"))["activeInHierarchy"].get<bool>());  // 400 frames: past the delay
  // Names match exactly, so this is a different node from GuestHeader: the panel holds both and
  // shows only the guest's.
  EXPECT_FALSE((*Find(*panel, "Header"))["activeInHierarchy"].get<bool>());
}

/*
 * Collects debug messages into one text for the run, each on its own line. Write does nothing
 * while the debug switch is off and makes the holder object when none is alive.
 */
#include "network/ads/ScreenWriter.h"

#include "engine/GameObject.h"
#include "engine/RunState.h"
#include "network/ads/Advertisements.h"

namespace network {

namespace {
// The text lives here and not in the component, so it outlasts a destroyed holder.
struct ScreenWriterRun {
  std::string logMessage;
  engine::Ref<ScreenWriter> instance;
};
ScreenWriterRun& Run() { return engine::RunState<ScreenWriterRun>(); }
}  // namespace

void ScreenWriter::Write(const std::string& message) {
  if (!Advertisements::DebugOn()) return;
  ScreenWriterRun& run = Run();
  if (!run.instance.Get()) {
    engine::GameObject* holder = engine::GameObject::Create("DebugMessagesHolder");
    engine::KeepAcrossScenes(holder);
    run.instance = holder->AddComponent<ScreenWriter>();
    run.logMessage += "\nDebugMessages instance created on DebugMessagesHolder";
  }
  run.logMessage += "\n" + message;
}

const std::string& ScreenWriter::logMessage() { return Run().logMessage; }

void ScreenWriter::Clear() { Run().logMessage.clear(); }

}  // namespace network

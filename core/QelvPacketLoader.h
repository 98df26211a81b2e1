// Loads the boot's optional packets one after another, reports progress as short loading texts
// and signals once when every packet is loaded.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/QelvEvents.h"
#include "core/QelvPacket.h"
#include "engine/Task.h"
#include "engine/haptics/Haptics.h"

namespace core {

class QelvPacketLoader : public std::enable_shared_from_this<QelvPacketLoader> {
 public:
  static inline const char* kCheckingUpdates = "Проверка обновлений...";
  static inline const char* kLoadingComplete = "Загрузка завершена!";
  static inline const char* kClientUpToDate = "Актуальная версия клиента!";

  int timeDelayMs = 100;
  bool enabledFeedback = true;
  std::string soundFeedback;  // an audio clip by name; not played
  engine::HapticPreset hapticTypes = engine::HapticPreset::LightImpact;
  QelvEventHandleString handleGlobalProgressState;
  engine::Event<> allPacketLoaded;
  std::vector<std::shared_ptr<QelvPacket>> packets;

  void LoadPacket();
  void Loader();
  void UpdateState(const std::string& state);
  void UserFeedback();

 private:
  // Starts on the thread pool; everything from its first wait on runs on the main thread.
  static engine::Task<> LoadingRoutine(std::shared_ptr<QelvPacketLoader> self);
};

}  // namespace core

// A packet the packet loader loads at the end of the boot: it loads itself and reports its own
// progress as a percentage.
#pragma once
#include <memory>
#include <string>

#include "core/QelvEvents.h"
#include "engine/Task.h"

namespace core {

class QelvPacket {
 public:
  virtual ~QelvPacket() = default;

  // Receives the progress texts "{name}... {percent}%"; may be empty.
  std::shared_ptr<QelvEventHandleString> handleProgress;
  std::string namePacket;

  bool Loaded() const { return _loaded; }
  void SetLoaded(bool value) { _loaded = value; }
  float Progress() const { return _progress; }
  // Publishes the text when there is a receiver; 100 or more marks the packet loaded.
  void SetProgress(float value);

  // Completes when the packet is loaded.
  virtual engine::Task<> Load() = 0;

 private:
  bool _loaded = false;
  float _progress = 0;
};

// A packet built into the program: nothing to fetch, so it is loaded at once.
class LoadPacketBundle : public QelvPacket {
 public:
  engine::Task<> Load() override;
};

}  // namespace core

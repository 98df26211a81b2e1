// The mediation layer's on-screen debug text, on an object "DebugMessagesHolder" made on first
// use. Writes only while the layer's debug switch is on.
#pragma once
#include <string>

#include "engine/Component.h"

namespace network {

class ScreenWriter : public engine::Component {
 public:
  static void Write(const std::string& message);
  // The text so far ("" when nothing was written in this run).
  static const std::string& logMessage();
  static void Clear();
};

}  // namespace network

/*
 * Turns a progress value into a loading text and, from 100 up, the loaded flag, which a later
 * lower value leaves set.
 */
#include "core/QelvPacket.h"

#include "core/NumberText.h"

namespace core {

void QelvPacket::SetProgress(float value) {
  _progress = value;
  if (handleProgress) handleProgress->Raise(namePacket + "... " + FormatNumber(value) + "%");
  if (value >= 100) SetLoaded(true);
}

engine::Task<> LoadPacketBundle::Load() {
  SetProgress(100);
  co_return;
}

}  // namespace core

// The bot's view of the level it plays: the slingshot's aim model and ammunition, and the
// voxels still standing with what breaking each brings down, read from the current level
// scene's slingshot, stick and model.
#pragma once
#include "autoplay/AutoplayBot.h"

namespace autoplay {

AutoplayAim LevelAim();

}  // namespace autoplay

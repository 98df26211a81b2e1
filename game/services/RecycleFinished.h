// The per-frame pass over a list of running things (sound sources): every entry that has
// finished is taken out and recycled, and the walk stays at the same index, so neighbours
// that finished in the same frame all go in one pass. Entries that are gone (dead handles)
// are dropped without recycling.
#pragma once
#include <cstddef>
#include <vector>

namespace game {

template <typename Item, typename IsGone, typename IsFinished, typename Recycle>
int RecycleFinished(std::vector<Item>& active, IsGone isGone, IsFinished isFinished, Recycle recycle) {
  int recycled = 0;
  for (size_t i = 0; i < active.size();) {
    if (isGone(active[i])) {
      active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (isFinished(active[i])) {
      Item item = active[i];
      active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
      recycle(item);
      ++recycled;
    } else {
      ++i;
    }
  }
  return recycled;
}

}  // namespace game

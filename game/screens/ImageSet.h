// The pictures of one skin on a result screen: the silhouette shown behind, and the skin
// itself drawn with a fill amount.
#pragma once
#include <string>

namespace game {

struct ImageSet {
  std::string Silhouette;  // sprite names
  std::string Main;
};

}  // namespace game

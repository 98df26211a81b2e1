// The popup's layouts and icons, with their stored numbers.
#pragma once
#include <cstdint>

namespace network {

enum class PopupType : std::int32_t { Rating = 0, Info = 1, Question = 2 };

enum class IconStyle : std::int32_t { HAPPY = 0, CONFUSED = 1, SAD = 2, NONE = 3 };

}  // namespace network

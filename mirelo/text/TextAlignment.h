#pragma once

#include <cstdint>

namespace mirelo {

// Where text sits across a line or a box.
enum class TextHAlignment : int32_t { Left = 0, Center = 1, Right = 2 };
// Where text sits down a box.
enum class TextVAlignment : int32_t { Top = 0, Center = 1, Bottom = 2 };

}  // namespace mirelo

#pragma once

namespace mirelo {

// The statistics display's glyph strip, a PNG of 999 by 54 pixels compiled into the program: cells of 12
// by 32 pixels holding the characters from '.' onward. tools/assets/fps_digits.py makes it.
extern const unsigned char fpsImageData[];
unsigned int fpsImageDataLength();

}  // namespace mirelo

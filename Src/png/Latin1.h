// PNG keeps tEXt and zTXt text, and iCCP profile names, in Latin-1 (ISO/IEC 15948 11.3.3.3,
// 11.3.4.3); the codec hands out UTF-8.
#pragma once

#include <string>

namespace VF::png {

std::string Latin1ToUTF8(const std::string& latin1);

}  // namespace VF::png

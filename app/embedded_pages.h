#pragma once

#include "vemmel/assets.h"

namespace velstrand {

// The front-end folder as the build compressed it into the program.
const vemmel::AssetTable& embedded_pages();

}  // namespace velstrand

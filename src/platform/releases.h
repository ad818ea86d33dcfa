// What each side of the platform layer calls when it releases a view, a
// mapping or a file, so that ObserveReleases (platform.h) sees the order.
#pragma once

#include "platform/platform.h"

namespace nrv::platform {

void ReportRelease(Released what);

}  // namespace nrv::platform

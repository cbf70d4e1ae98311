// A capture object without devices, for tests: test fakes derive from it and override what they
// watch.
#pragma once

#include "viewer/mainwindow/EmptyCaptureDevice.h"

namespace ovtest {

using IdleCapture = EmptyCaptureDevice;

}  // namespace ovtest

#pragma once
// Answers whose body goes out slowly, as over a slow line or from a server that keeps a
// connection alive with next to nothing.

#include <httplib.h>

#include "fault_switches.h"

namespace quill::sandbox {

// Sends the body in slices of 50 ms worth of bytes at that rate. Answers that stream their own
// body (the cut connection) are left alone.
void paceBody(httplib::Response& res, int kibPerSecond, const FaultSwitches& faults);

// Sends the body a byte every half second.
void dripBody(httplib::Response& res, const FaultSwitches& faults);

}  // namespace quill::sandbox

// Built with one subsystem's include path by the layers tests, beside includes_program.cpp:
// the same build of a header from below must compile, so the other one fails for the
// header it reaches for and not for the way it is built.
#include "core_link/link_hooks.h"
#include "foundation/report_list/report_list.h"

namespace torvane::probe {
int lowerLayerSize() { return int(sizeof(ReportList) + sizeof(LinkHooks)); }
}  // namespace torvane::probe

// Built with one subsystem's include path by the layers tests. The program is above every
// subsystem, so its header is out of reach and this file must not compile.
#include "program/program.h"

namespace torvane::probe {
int programSize() { return int(sizeof(Program)); }
}  // namespace torvane::probe

#pragma once

#include <QString>

namespace creavelt {

class RunContext;

// The converters of this folder, one per export type.
void FattSDI(RunContext& ctx);  // "FATTURE SDI"
// The same with the folder read on `workers` threads (FattSDI uses the machine's cores).
void FattSDI(RunContext& ctx, int workers);

}  // namespace creavelt

#pragma once

#include <QString>

namespace creavelt {

class RunContext;

// The converters of this folder, one per export type.
void FattSDI(RunContext& ctx);  // "FATTURE SDI"

}  // namespace creavelt

// Export types whose converter is not built yet: each says so as a run error.

#include "sources/files/converters.h"

#include "app/run_context.h"
#include "base/run_error.h"

namespace creavelt {


}  // namespace creavelt

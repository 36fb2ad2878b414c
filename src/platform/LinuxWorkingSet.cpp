/*
 * Releases the heap pages malloc holds free back to the system.
 */
#include "platform/LinuxWorkingSet.h"

#include <malloc.h>

namespace quellora {

void LinuxWorkingSet::Trim() { malloc_trim(0); }

}  // namespace quellora

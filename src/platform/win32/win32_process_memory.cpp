#include "platform/process_memory.h"

namespace hm {

// The system heap hands large blocks back by itself.
void KeepLargeBlocksMapped() {}

void GiveBackFreeMemory() {}

} // namespace hm

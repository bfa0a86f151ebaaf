#include "common/core/memory.h"

#include <cstdlib> // tells which C library this is

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnLargeBlocksToTheSystem()
{
#if defined(__GLIBC__)
    // A fixed threshold: the allocator otherwise raises it as large blocks
    // are freed (up to 32 MB), and the blocks below it then stay with the
    // allocator after they are freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

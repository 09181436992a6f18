// How the C library's allocator returns freed memory to the system.
#include "platform/platform.h"

#include <malloc.h>

#include "platform/fast_paths.h"

void keepFreedMemoryForReuse() {
    // The software rasterizer frees and reallocates its large per-frame bins
    // and vertex buffers on every frame. With the default thresholds each of
    // those frees trims the heap or unmaps a block and the next frame maps it
    // again: some twenty system calls and fresh zeroed pages per frame, which
    // made the blurred garden's frame time vary by half. Larger thresholds
    // keep that memory in the heap for the next frame.
#ifdef M_MMAP_THRESHOLD
    constexpr int kDefaultThreshold = 128 * 1024;  // the library's own starting values
    const bool keep = g_fastPaths.allocatorReuse;
    mallopt(M_MMAP_THRESHOLD, keep ? 32 * 1024 * 1024 : kDefaultThreshold);
    mallopt(M_TRIM_THRESHOLD, keep ? 64 * 1024 * 1024 : kDefaultThreshold);
#endif
}

#pragma once

#include <QtGlobal>

namespace qorvex {

// Memory for large, long-lived buffers (the texts and records of a big playlist). On a virtual machine
// the first touch of each 4 KiB page costs microseconds, which dominates filling hundreds of
// megabytes; huge pages cut the number of those touches by 512. Everything here is advice: where the
// system offers no huge pages the memory works the same, only slower to fill.

// A zero-filled buffer of bytes; huge-page aligned and advised when it is large enough.
// Throws std::bad_alloc. Release it with freeLarge and the same size.
void *allocateLarge(size_t bytes);
void freeLarge(void *data, size_t bytes);

// Asks for huge pages for the whole huge pages inside [data, data + bytes) of any allocation.
void adviseHugePages(void *data, size_t bytes);

} // namespace qorvex

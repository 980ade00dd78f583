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

// Asks for huge pages for the pages of [data, data + bytes), part of any allocation.
void adviseHugePages(void *data, size_t bytes);

// For a container that takes headerBytes + capacity * elementBytes from malloc: a capacity of at
// least count for which that allocation fills whole huge pages (when it takes one or more). glibc maps
// such an allocation on its own, and the kernel places a mapping of whole huge pages on a huge-page
// boundary, so that every page of it can be huge (else up to 2 MiB in front of the first huge-page
// boundary are filled one 4 KiB page at a time).
qsizetype hugePageCapacity(qsizetype count, size_t elementBytes, size_t headerBytes);

} // namespace qorvex

#include "platform/LargeMemory.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace qorvex {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

} // namespace

void *allocateLarge(size_t bytes)
{
#ifdef Q_OS_LINUX
    if (bytes >= kHugePage) {
        // Map a huge page more than asked and give back the unaligned ends.
        void *raw = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        auto *const start = static_cast<char *>(raw);
        const auto address = reinterpret_cast<uintptr_t>(start);
        char *const aligned = start + (kHugePage - address % kHugePage) % kHugePage;
        if (aligned > start)
            munmap(start, size_t(aligned - start));
        char *const tail = aligned + bytes;
        char *const mapEnd = start + bytes + kHugePage;
        if (mapEnd > tail)
            munmap(tail, size_t(mapEnd - tail));
        madvise(aligned, bytes, MADV_HUGEPAGE);
        return aligned;
    }
#endif
    void *p = std::calloc(bytes ? bytes : 1, 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void freeLarge(void *data, size_t bytes)
{
    if (!data)
        return;
#ifdef Q_OS_LINUX
    if (bytes >= kHugePage) {
        munmap(data, bytes);
        return;
    }
#else
    Q_UNUSED(bytes);
#endif
    std::free(data);
}

void adviseHugePages(void *data, size_t bytes)
{
#ifdef Q_OS_LINUX
    // The advice holds for whole pages; a huge page is used where a whole aligned one lies inside.
    constexpr uintptr_t kPage = 4096;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = begin / kPage * kPage;
    const uintptr_t last = (begin + bytes + kPage - 1) / kPage * kPage;
    if (bytes >= kHugePage && last > first)
        madvise(reinterpret_cast<void *>(first), size_t(last - first), MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

qsizetype hugePageCapacity(qsizetype count, size_t elementBytes, size_t headerBytes)
{
    // malloc's own header and rounding: a request of up to a whole number of pages less this much
    // takes exactly that number of pages.
    constexpr size_t kMallocOverhead = 3 * sizeof(size_t);
    if (count <= 0 || elementBytes == 0)
        return count;
    const size_t needed = headerBytes + size_t(count) * elementBytes + kMallocOverhead;
    if (needed < kHugePage)
        return count;
    const size_t whole = (needed + kHugePage - 1) / kHugePage * kHugePage;
    return qMax(count, qsizetype((whole - kMallocOverhead - headerBytes) / elementBytes));
}

} // namespace qorvex

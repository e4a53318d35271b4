#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>

// The most heap memory in use at once while a piece of code runs, taken from AddressSanitizer's
// allocation hooks. Only for executables built with AddressSanitizer (the robustness tests and
// the fuzzers), which bound what one file may cost.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                              void (*freeHook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}

namespace kestrel::icons::test {

class AllocationPeak
{
public:
    // Measures from the bytes in use now.
    AllocationPeak()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
        (void)installed;
        const long long now = s_inUse.load();
        m_start = now;
        s_peak.store(now);
    }

    // The most bytes in use at once since construction, beyond those in use then.
    long long bytes() const { return std::max(0LL, s_peak.load() - m_start); }

private:
    static void onMalloc(const volatile void*, size_t size)
    {
        const long long now = s_inUse.fetch_add((long long)size) + (long long)size;
        long long peak = s_peak.load();
        while (now > peak && !s_peak.compare_exchange_weak(peak, now)) {
        }
    }
    static void onFree(const volatile void* pointer)
    {
        if (pointer)
            s_inUse.fetch_sub((long long)__sanitizer_get_allocated_size(pointer));
    }

    static inline std::atomic<long long> s_inUse{0};
    static inline std::atomic<long long> s_peak{0};
    long long m_start = 0;
};

} // namespace kestrel::icons::test

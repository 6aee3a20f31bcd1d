#include "fast_paths.hpp"

namespace {

// The processor's answers, asked once: the vector scan needs the bit
// instructions that came with AVX2 as well.
struct Detected {
    bool avx2 = false;
    bool sse2 = false;
};

Detected detect()
{
    Detected found;
#if FAST_PATHS_X86
    found.avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                 __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    found.sse2 = __builtin_cpu_supports("sse2");
#endif
    return found;
}

const Detected& detected()
{
    static const Detected found = detect();
    return found;
}

}  // namespace

bool can_take(FastPath path)
{
    switch (path) {
    case FastPath::avx2: return detected().avx2;
    case FastPath::sse2: return detected().sse2;
    case FastPath::portable: return true;
    }
    return false;
}

FastPath best_fast_path()
{
    for (FastPath path : EVERY_FAST_PATH)
        if (can_take(path)) return path;
    return FastPath::portable;
}

const char* name_of(FastPath path)
{
    switch (path) {
    case FastPath::avx2: return "avx2";
    case FastPath::sse2: return "sse2";
    case FastPath::portable: return "portable";
    }
    return "";
}

#include "fast_paths.hpp"

namespace {

// The processor's answers, of what this build has code for.  Every
// aarch64 processor has NEON (Advanced SIMD), which the build assumes.
Features detect()
{
    Features found;
#if FAST_PATHS_X86
    found.sse2 = __builtin_cpu_supports("sse2");
    found.avx2 = __builtin_cpu_supports("avx2");
    found.bmi1 = __builtin_cpu_supports("bmi");
    found.bmi2 = __builtin_cpu_supports("bmi2");
    found.popcnt = __builtin_cpu_supports("popcnt");
#endif
    found.neon = FAST_PATHS_NEON;
    return found;
}

}  // namespace

bool can_take(const Features& features, FastPath path)
{
    switch (path) {
    case FastPath::avx2: return features.avx2 && features.bmi1 && features.bmi2 && features.popcnt;
    case FastPath::sse2: return features.sse2;
    case FastPath::neon: return features.neon;
    case FastPath::portable: return true;
    }
    return false;
}

FastPath best_fast_path_for(const Features& features)
{
    for (FastPath path : EVERY_FAST_PATH)
        if (can_take(features, path)) return path;
    return FastPath::portable;
}

const Features& this_processor()
{
    static const Features found = detect();
    return found;
}

bool can_take(FastPath path) { return can_take(this_processor(), path); }

FastPath best_fast_path()
{
    static const FastPath best = best_fast_path_for(this_processor());
    return best;
}

const char* name_of(FastPath path)
{
    switch (path) {
    case FastPath::avx2: return "avx2";
    case FastPath::sse2: return "sse2";
    case FastPath::neon: return "neon";
    case FastPath::portable: return "portable";
    }
    return "";
}

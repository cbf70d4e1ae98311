// The one place where a vector code path is chosen at run time. A file of vector code is built
// with ov_vector_sources() (cmake/VectorPaths.cmake), which compiles it for its processor
// feature and defines OV_VECTOR_<FEATURE> on its target; the code that chooses names the
// file's functions only under that macro and only behind vectorPathUsable(), so the compile
// flag never goes without the check of the processor that runs the program.
#pragma once

#include <cstdlib>
#include <cstring>

namespace ov {

enum class CpuFeature { Ssse3, Avx2 };

// OVDLL_FORCE_SCALAR=1 in the environment forces every plain (non-vector) path, for debugging.
inline bool forceScalar()
{
    const char* force = std::getenv("OVDLL_FORCE_SCALAR");
    return force != nullptr && std::strcmp(force, "1") == 0;
}

// The processor running the program has the feature; false on other processor families.
inline bool cpuHas(CpuFeature feature)
{
#if defined(__x86_64__) || defined(__i386__)
    // Also safe from a static constructor that runs before the runtime's own initialisation.
    __builtin_cpu_init();
    switch (feature) {
    case CpuFeature::Ssse3:
        return __builtin_cpu_supports("ssse3");
    case CpuFeature::Avx2:
        return __builtin_cpu_supports("avx2");
    }
#endif
    (void)feature;
    return false;
}

// A vector path for the feature may run: the processor has it and plain paths are not forced.
inline bool vectorPathUsable(CpuFeature feature) { return !forceScalar() && cpuHas(feature); }

}  // namespace ov

// Chooses the kernel table once, when the library loads: AVX2 where the processor has it, else
// the baseline vector kernels. OVDLL_FORCE_SCALAR=1 in the environment forces the reference.
#include <cstdlib>
#include <cstring>

#include "primitives/kernels.h"

namespace ov {
namespace {

const Kernels& SelectKernels() {
    const char* force = std::getenv("OVDLL_FORCE_SCALAR");
    if (force != nullptr && std::strcmp(force, "1") == 0) return ReferenceKernels();
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return avx2::Table();
#endif
    return sse2::Table();
}

}  // namespace

const Kernels& ActiveKernels() {
    static const Kernels& active = SelectKernels();
    return active;
}

namespace {
const bool gChosenAtLoad = (ActiveKernels(), true);
}  // namespace

}  // namespace ov

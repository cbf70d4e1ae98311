// Chooses the kernel table once, when the library loads: AVX2 where the processor has it, else
// the baseline vector kernels. OVDLL_FORCE_SCALAR=1 in the environment forces the reference.
#include "enhance/primitives/kernels.h"
#include "include/ov/cpu_features.h"

namespace ov {
namespace {

const Kernels& SelectKernels() {
    if (forceScalar()) return ReferenceKernels();
#if OV_VECTOR_AVX2
    if (cpuHas(CpuFeature::Avx2)) return avx2::Table();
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

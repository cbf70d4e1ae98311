// Version record of the primitive layer; names the kernel variant chosen at load.
#include "enhance/primitives/kernels.h"
#include "enhance/primitives/primitives.h"

namespace ov {

const PrimitiveVersion* GetPrimitiveVersion() {
    static const PrimitiveVersion record = [] {
        const Kernels& kernels = ActiveKernels();
        PrimitiveVersion r{};
        r.major = 1;
        r.minor = 0;
        r.majorBuild = 0;
        r.build = 1;
        for (int i = 0; i < 4; ++i) r.targetCpu[i] = kernels.targetCpu[i];
        r.name = kernels.name;
        r.version = "1.0 build 1";
        r.buildDate = __DATE__;
        return r;
    }();
    return &record;
}

}  // namespace ov

// The blend of four regions' level tables over a block, without a division per sample.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "enhance/temporal/clahe.h"
#include "include/ov/cpu_features.h"

namespace ov {

void ClaheInterpolateLevels(u8* block, int step, const u8* lu, const u8* ru, const u8* lb, const u8* rb, int subX,
                            int subY) {
    const uint32_t area = static_cast<uint32_t>(subX) * static_cast<uint32_t>(subY);
    if (area == 0) return;
    // floor(n / area) as (n x m) >> 40 with m = ceil(2^40 / area): exact while n x (m x area - 2^40)
    // stays below 2^40, which n <= 255 x area guarantees for areas below 65536.
    const bool reciprocal = area < 65536;
    const uint64_t m = ((uint64_t{1} << 40) + area - 1) / area;
    for (int y = 0; y < subY; ++y) {
        u8* row = block + static_cast<ptrdiff_t>(y) * step;
        const uint32_t yInv = static_cast<uint32_t>(subY - y);
        const uint32_t yw = static_cast<uint32_t>(y);
        for (int x = 0; x < subX; ++x) {
            const uint32_t xInv = static_cast<uint32_t>(subX - x);
            const uint32_t xw = static_cast<uint32_t>(x);
            const u8 v = row[x];
            const uint32_t sum = yInv * (xInv * lu[v] + xw * ru[v]) + yw * (xInv * lb[v] + xw * rb[v]);
            row[x] = static_cast<u8>(reciprocal ? (sum * m) >> 40 : sum / area);
        }
    }
}

bool ClaheAvx2Available() {
#if OV_VECTOR_AVX2
    return cpuHas(CpuFeature::Avx2);
#else
    return false;
#endif
}

ClaheBlockInterpolator ActiveClaheInterpolator() {
    static const ClaheBlockInterpolator active = [] {
#if OV_VECTOR_AVX2
        if (vectorPathUsable(CpuFeature::Avx2)) return &ClaheInterpolateLevelsAvx2;
#endif
        return &ClaheInterpolateLevels;
    }();
    return active;
}

namespace {
const bool gChosenAtLoad = (ActiveClaheInterpolator(), true);
}  // namespace

}  // namespace ov

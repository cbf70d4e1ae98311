// Library status codes shared by the primitives and the exports.
#pragma once

namespace ov {

enum Status : int {
    kOk = 0,
    kWarnRegionOutside = 29,  // resize region starts outside the source; nothing written
    kErrSize = -6,
    kErrNull = -8,
    kErrMemory = -9,
    kErrStep = -14,
    kErrInterpolation = -22,
    kErrFactor = -23,
    kErrMask = -33,
    kErrAnchor = -34,
    kErrMorphStep = -37,
    kErrAccumulatorStep = -108,
    kErrEmptyResize = -201,
};

}  // namespace ov

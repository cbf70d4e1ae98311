// Vectorised kernels for the baseline instruction set (SSE2 on x86-64).
#define OV_FAST_NS sse2
#define OV_FAST_NAME "ovprim sse2"
#define OV_FAST_CPU "s2"
#include "enhance/primitives/fast_kernels.inc"

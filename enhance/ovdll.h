// Exported interface of the image enhancement library (libovdll.so).
//
// Frames are blocks of rows of 3-byte pixels (blue, green, red on the system's frames),
// each row followed by filler up to its row step. Row 0 is the first row in memory.
// Functions return a library status code: 0 success, a negative value an error
// (see enhance/primitives/status.h), 29 a warning from the resize.
#ifndef OVDLL_H
#define OVDLL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define OV_API __attribute__((visibility("default")))

// Version record of the primitive layer in use; the viewer shows its name.
typedef struct PrimitiveVersion {
    int32_t major;
    int32_t minor;
    int32_t majorBuild;
    int32_t build;
    char targetCpu[4];
    const char* name;
    const char* version;
    const char* buildDate;
} PrimitiveVersion;

OV_API const char* OvDllVersion(void);
OV_API double GetProcessorSpeed(void);
OV_API const PrimitiveVersion* OvGetVersion(void);

OV_API int OvMedian(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width,
                    int height, int maskWidth, int maskHeight, int anchorX, int anchorY);
OV_API int OvMedianCouleur(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep,
                           int width, int height, int mask);
OV_API int OvDilate(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width,
                    int height);
OV_API int OvErode(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width,
                   int height);
OV_API int OvSharpen(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width,
                     int height);
OV_API int OvCopy(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width,
                  int height);
OV_API int OvResize(const unsigned char* src, int srcWidth, int srcHeight, int srcStep, int regionX,
                    int regionY, int regionWidth, int regionHeight, unsigned char* dst, int dstStep,
                    int dstWidth, int dstHeight, double xFactor, double yFactor, int interpolation);
OV_API int OvLaplace(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width,
                     int height, int mask);
OV_API int OvClean(unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width,
                   int height, int ignored, int planeRows, int mode);
OV_API unsigned char* OvMalloc(int width, int height, int* step);
OV_API void OvFree(void* block);

// Scene functions: the processing call shape shared with the plug-ins.
OV_API int OvScNormal(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width,
                      int height, int option, int level);
OV_API int OvScSombre(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width,
                      int height, int option, int level);
OV_API int OvScTexteImprime(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep,
                            int width, int height, int option, int level);
OV_API int OvScTexteManuel(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep,
                           int width, int height, int option, int level);
OV_API int OvScContrasteLumiere(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep,
                                int width, int height, int option, int level);

OV_API int OvHomo(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width,
                  int height, int ignored, int planeRows, int coring, float lowGain, float detailGain,
                  int offset);
OV_API int OvClahe(const unsigned char* src, int srcStep, unsigned char* dst, int dstStep, int width,
                   int height, double clipFactor);
// state: 0 release, 1 (re)start, 2 running. The row step is derived from the width.
OV_API void FiltreTemporel(int* state, unsigned char* frame, int width, int height, float weight);

#ifdef __cplusplus
}
#endif

#endif

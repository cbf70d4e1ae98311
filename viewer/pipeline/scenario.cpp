#include "viewer/pipeline/scenario.h"

std::int32_t optionTraitement(std::int32_t iScenario, std::int32_t modeOption, std::uint8_t modeSource)
{
    if (iScenario >= 6)
        return -1;
    if (iScenario != 3)
        return modeOption;
    switch (modeOption) {
    case 2:
        // Filtered CLAHE on live frames; a still image takes the plain CLAHE.
        return modeSource == 1 ? 10 : 2;
    case 3:
        return 10;
    default:
        return modeOption;
    }
}

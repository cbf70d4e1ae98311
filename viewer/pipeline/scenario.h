// Option passed to the scene function of a processing mode.
#pragma once

#include <cstdint>

// iScenario 1..5 with the mode's stored option ([Traitements] "mode Tr1".."mode Tr5");
// modeSource decides the filtered CLAHE of mode 3. Plug-in modes pass -1.
std::int32_t optionTraitement(std::int32_t iScenario, std::int32_t modeOption, std::uint8_t modeSource);

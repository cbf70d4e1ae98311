// Exports of the library that wrap one primitive each.
#include "ovdll.h"

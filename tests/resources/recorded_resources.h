#pragma once

#include "pm.h"

#include <vector>

// One entry per PmAddResources call, with the table it was given.
std::vector<std::vector<RESOURCE>>& recordedResourceCalls();

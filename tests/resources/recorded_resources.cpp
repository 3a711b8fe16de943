// Stands in for the windowing layer's resource table: records what the
// registration hands over before main.
#include "recorded_resources.h"

std::vector<std::vector<RESOURCE>>& recordedResourceCalls() {
    static std::vector<std::vector<RESOURCE>> calls;
    return calls;
}

void PmAddResources(const RESOURCE* table, ULONG count) {
    recordedResourceCalls().emplace_back(table, table + count);
}

// Orders the table entries by tab label with an exchange sort.
#include "report.h"
#include "text_ops.h"

#include <cstring>

namespace {

// Copies all eight fields, each as a text up to its terminator.
void moveEntry(Component& dest, const Component& src) {
    copyText(dest.filenameLine, src.filenameLine);
    copyText(dest.nameLine, src.nameLine);
    copyText(dest.tabLabel, src.tabLabel);
    copyText(dest.version, src.version);
    copyText(dest.componentId, src.componentId);
    copyText(dest.type, src.type);
    copyText(dest.currentCsd, src.currentCsd);
    copyText(dest.priorCsd, src.priorCsd);
}

void exchange(Component* table, int i, int j, int scratch) {
    moveEntry(table[scratch], table[j]);
    moveEntry(table[j], table[i]);
    moveEntry(table[i], table[scratch]);
}

} // namespace

// Entries whose labels are equal are exchanged too, so they end up in the
// reverse of their order in the report. The table has room for 33 entries
// and the scratch slot; a larger count is taken as 33.
void orderComponents(Component* table, int16_t count) {
    int n = count < kMaxComponents ? count : kMaxComponents;
    int scratch = n + 1;
    for (int i = 1; i <= n - 1; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            if (std::strcmp(table[i].tabLabel, table[j].tabLabel) >= 0)
                exchange(table, i, j, scratch);
        }
    }
}

// Opens the connection to the display and nothing more; the test around it
// runs it without any display to reach.
#include "pm.h"

int main() {
    HAB hab = WinInitialize(0);
    WinTerminate(hab);
    return 0;
}

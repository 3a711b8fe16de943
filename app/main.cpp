// Quindle: shows the installed system components and their service levels
// as a notebook. Takes no arguments.
#include "startup.h"

int main() {
    return quindleMain();
}

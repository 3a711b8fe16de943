// Quindle: shows the installed system components and their service levels
// as a notebook. Takes no arguments.
#include "startup.h"

#include <cstdio>

int main() {
    // The reader's lines reach a journal or a pipe as they are written.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    return quindleMain();
}

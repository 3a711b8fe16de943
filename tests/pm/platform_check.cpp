// Opens the display as the program does and says which platform the
// toolkit runs on.
#include "pm.h"

#include <QGuiApplication>

#include <cstdio>

int main() {
    HAB hab = WinInitialize(0);
    std::printf("%s\n", qPrintable(QGuiApplication::platformName()));
    WinTerminate(hab);
    return 0;
}

// The job floor for the start-up benchmark: a plain Qt program that does
// Quindle's job with nothing of Quindle's. A wait cursor and a small dialog
// with one line of text, painted; the report command through the shell
// into syslevel.dat, the file read back and removed; then a window of
// Quindle's size with one line of text.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Shown and painted before the program goes on, as Quindle's wait dialog is.
void showPainted(QWidget& widget) {
    widget.show();
    for (int i = 0; i < 200 && !(widget.windowHandle() && widget.windowHandle()->isExposed()); ++i)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    widget.repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget wait(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    wait.setWindowTitle("Please wait");
    wait.resize(314, 118);
    QLabel waitLine("Running the SysLevel command.", &wait);
    waitLine.move(20, 20);
    showPainted(wait);

    if (std::system("syslevel>syslevel.dat") == -1)
        return 1;
    std::ifstream file("syslevel.dat");
    std::stringstream report;
    report << file.rdbuf();
    std::remove("syslevel.dat");

    wait.hide();
    QApplication::restoreOverrideCursor();
    QWidget window;
    window.setWindowTitle("Job");
    window.resize(428, 370);
    QLabel line(QString::fromStdString(report.str().substr(0, report.str().find('\n'))), &window);
    window.show();
    return app.exec();
}

// The floor for the start-up benchmark: a bare Qt window of Quindle's size
// and nothing else. With the argument "text" it also shows one line of
// text, which makes the toolkit load its font database as Quindle must.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare");
    window.resize(428, 370);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0)
        new QLabel("Running the SysLevel command.", &window);
    window.show();
    return app.exec();
}

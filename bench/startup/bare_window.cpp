// The floor for the start-up benchmark: a bare Qt window of Quindle's size
// and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare");
    window.resize(428, 370);
    window.show();
    return app.exec();
}

// The peer of bench_startup: a bare Qt program that shows one window.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(457, 233);
    window.show();
    return app.exec();
}

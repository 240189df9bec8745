#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ambrix"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ambrix"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}

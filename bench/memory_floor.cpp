// The floor memory_bench measures the program against: a bare Qt 6 window holding a text editor,
// the size of the program's frame, started on the same X server and typed into the same way.
#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new QPlainTextEdit(&window);
    layout->addWidget(editor);
    window.resize(800, 600);
    window.show();
    editor->setFocus();
    return app.exec();
}

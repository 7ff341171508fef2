// The floor of the start-up benchmark: a bare Qt window of 800 x 600 holding a text editor, which
// marks its first paint the way the program marks the first paint of its main menu
// (TYPORIA_FIRST_PAINT_MARK: "first paint <ns>" on stderr once the painted editor has gone to the
// screen; with "exit" it ends there).
#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <unistd.h>

namespace {

void MarkFirstPaint() {
    const char* mark = std::getenv("TYPORIA_FIRST_PAINT_MARK");
    if (!mark || !*mark)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "first paint %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    std::fflush(stderr);
    if (std::string_view(mark) == "exit")
        _exit(0);
}

class TFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !Painted_) {
            Painted_ = true;
            QTimer::singleShot(0, &MarkFirstPaint);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool Painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(800, 600);
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new QPlainTextEdit(&window);
    layout->addWidget(editor);
    TFirstPaint mark;
    editor->viewport()->installEventFilter(&mark);
    window.show();
    editor->setFocus();
    return app.exec();
}

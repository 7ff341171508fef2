// Fixtures of the widget tests: small archives written with the real writer, BMP members drawn
// in the test, and mouse events sent straight to a widget.
#pragma once

#include "ZlbWriter.h"
#include "resources/ZLIBArchive.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace uitest {

inline std::string Bmp(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes.toStdString();
}

// A w x h face: magenta (transparent) everywhere except an opaque rectangle `body` of `color`.
inline QImage ShapedFace(int w, int h, const QRect& body, QColor color) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    for (int y = body.top(); y <= body.bottom(); ++y)
        for (int x = body.left(); x <= body.right(); ++x)
            img.setPixel(x, y, color.rgb());
    return img;
}

struct Member {
    std::string Name;
    std::string Data;
};

// Writes an archive of `members` into a temporary folder and opens a reader on it.
class ArchiveFixture {
public:
    explicit ArchiveFixture(const std::vector<Member>& members) {
        std::vector<zlbwrite::Member> list;
        for (const Member& m : members) {
            zlbwrite::Member z;
            z.Name = m.Name;
            z.Data = m.Data;
            list.push_back(z);
        }
        Path = Dir.filePath(QStringLiteral("interface.zlb"));
        QFile file(Path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string bytes = zlbwrite::WriteArchive(list);
        file.write(bytes.data(), qint64(bytes.size()));
        file.close();
        Archive = std::make_unique<TZLBArchive>();
        Archive->SetArchiveName(Path);
    }
    TZLBArchive& Open() {
        Archive->SetActive(true);
        return *Archive;
    }
    QTemporaryDir Dir;
    QString Path;
    std::unique_ptr<TZLBArchive> Archive;
};

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons(Qt::NoButton);
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

inline void Move(QWidget* w, QPoint p) {
    SendMouse(w, QEvent::MouseMove, p);
}
inline void Press(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonPress, p, b);
}
inline void Release(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonRelease, p, b);
}
inline void Leave(QWidget* w) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

} // namespace uitest

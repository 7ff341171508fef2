// Fuzz target: any bytes as what the help view takes in. First byte bit 0 clear: the rest is a page
// for the pre-scan that keeps pages too large or too deeply nested from Qt's parser. A refused page
// stays refused with anything after it; any page behind 33 open blocks is refused; blocks opened
// and closed again before a page change nothing. Bit 0 set: the rest is a resource name as a page
// names it (a link, a style sheet, a picture; bits 1-2 choose which), resolved against a page of
// the program folder. Nothing outside the program folder is ever read, though the fuzz program
// folder holds links out of it and the outside holds files by the same names.
#include "common/ProgramFolder.h"
#include "ui/HtmlView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <cstdint>
#include <cstdlib>

namespace {

const char kSecret[] = "OUTSIDE-SECRET";

void Put(const QString& path, const QByteArray& bytes) {
    if (QFileInfo::exists(path))
        return;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

void PutPicture(const QString& path, int side, QColor colour) {
    if (QFileInfo::exists(path))
        return;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    if (!image.save(path, "PNG"))
        std::abort();
}

QString Base() {
    return QDir::tempPath() + QStringLiteral("/typoria_html_fuzz");
}

// The fuzz program folder for one input; the caller's (a test's) afterwards.
struct TFolderGuard {
    QString Saved = ProgramFolder();
    TFolderGuard() { SetProgramFolder(Base() + QStringLiteral("/prog")); }
    ~TFolderGuard() { SetProgramFolder(Saved); }
};

// A fixed place, so that kept inputs can name the outside files by their absolute paths:
// <temp>/typoria_html_fuzz/ holds the outside files and prog/, the program folder.
TTyHtmlView& View() {
    static int argc = 1;
    static char name[] = "html_fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) { // a test that replays the inputs has its own
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    static TTyHtmlView* view = [] {
        const QString base = Base();
        const QString help = base + QStringLiteral("/prog/help");
        QDir().mkpath(help + QStringLiteral("/sub"));
        for (const char* outside : {"/secret.htm", "/secret.css", "/prog/../secret.txt"})
            Put(base + QLatin1String(outside), QByteArray(kSecret));
        PutPicture(base + QStringLiteral("/secret.png"), 2, Qt::red);
        Put(help + QStringLiteral("/page.htm"), QByteArray("<p>INSIDE-PAGE</p>"));
        PutPicture(help + QStringLiteral("/pic.png"), 3, Qt::green);
        QFile::link(base, help + QStringLiteral("/out"));                                      // a folder out
        QFile::link(base + QStringLiteral("/secret.htm"), help + QStringLiteral("/leak.htm")); // a file out
        QFile::link(base + QStringLiteral("/secret.png"), help + QStringLiteral("/sub/leak.png"));
        const TFolderGuard guard;
        auto* v = new TTyHtmlView;
        if (!v->LoadFile(help + QStringLiteral("/page.htm")))
            std::abort();
        // The fuzz folder works: the page's own resources are read.
        if (!v->loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("page.htm")))
                 .toString()
                 .contains(QLatin1String("INSIDE-PAGE")) ||
            v->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic.png")))
                    .value<QImage>()
                    .width() != 3)
            std::abort();
        // The size bound, once: inputs are never this large.
        if (TTyHtmlView::PageRefusal(QByteArray(1 << 20, 'a'), QStringLiteral("x.htm")).size() != 0 ||
            TTyHtmlView::PageRefusal(QByteArray((1 << 20) + 1, 'a'), QStringLiteral("x.htm")).isEmpty())
            std::abort();
        return v;
    }();
    return *view;
}

bool Refused(const QByteArray& page) {
    return !TTyHtmlView::PageRefusal(page, QStringLiteral("help/page.htm")).isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TTyHtmlView& view = View();
    const TFolderGuard guard;
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (!(data[0] & 1)) {
        const bool refused = Refused(rest);
        // Cut where a tag begins, so that no tag name is cut short.
        for (qsizetype cut : {rest.indexOf('<', rest.size() / 2), rest.lastIndexOf('<')})
            if (cut > 0 && Refused(rest.left(cut)) && !refused)
                std::abort(); // more of a page never makes it shallower
        if (!refused && !Refused(QByteArray("<div>").repeated(33) + rest))
            std::abort();
        if (Refused(QByteArray("<div>").repeated(32) + QByteArray("</div>").repeated(32) + rest) != refused)
            std::abort();
        return 0;
    }
    static const int types[] = {QTextDocument::HtmlResource, QTextDocument::StyleSheetResource,
                                QTextDocument::ImageResource, QTextDocument::UserResource};
    const int type = types[(data[0] >> 1) & 3];
    const QVariant value = view.loadResource(type, QUrl(QString::fromUtf8(rest)));
    if (type == QTextDocument::ImageResource) {
        const QImage image = value.value<QImage>();
        if (image.isNull() || image.size() == QSize(2, 2))
            std::abort(); // always a picture, never the outside one
    } else if (value.toByteArray().contains(kSecret) || value.toString().contains(QLatin1String(kSecret))) {
        std::abort();
    }
    return 0;
}

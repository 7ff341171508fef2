#include "HtmlView.h"

#include "common/Cp1250.h"
#include "common/ProgramFolder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

namespace {

QString DecodePage(const QByteArray& bytes) {
    const std::string raw(bytes.constData(), size_t(bytes.size()));
    return cp1250::LooksLikeUtf8(raw) ? QString::fromUtf8(bytes) : cp1250::Decode(raw);
}

bool ReadInside(const QString& path, QByteArray& bytes) {
    if (!TTyHtmlView::InsideProgramFolder(path))
        return false;
    QFile file(ResolvePathCase(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

} // namespace

TTyHtmlView::TTyHtmlView(QWidget* parent) : QTextBrowser(parent) {
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(16);
    document()->setDefaultFont(font);
    document()->setDefaultStyleSheet(QStringLiteral("pre, code, tt, kbd { font-family: 'Courier New'; }"));
    QPalette pal = palette();
    pal.setColor(QPalette::Link, QColor(0, 0, 128));
    pal.setColor(QPalette::LinkVisited, QColor(0, 0, 128));
    setPalette(pal);
    connect(this, &QTextBrowser::anchorClicked, this, &TTyHtmlView::LinkClicked);
}

bool TTyHtmlView::InsideProgramFolder(const QString& absolutePath) {
    const QString root = QFileInfo(ProgramFolder()).canonicalFilePath();
    if (root.isEmpty())
        return false;
    QFileInfo info(ResolvePathCase(absolutePath));
    QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty()) // a missing file: judge the folder it would be in
        canonical = QDir::cleanPath(info.absoluteFilePath());
    return canonical.startsWith(root + "/");
}

QString TTyHtmlView::PagePath(const QString& relativePath) {
    const QString path = ProgramFolderPath(relativePath);
    return InsideProgramFolder(path) ? path : QString();
}

bool TTyHtmlView::LoadPage(const QString& relativePath) {
    const QString path = PagePath(relativePath);
    if (path.isEmpty()) {
        clear();
        Current_.clear();
        return false;
    }
    return LoadFile(path);
}

bool TTyHtmlView::LoadFile(const QString& absolutePath) {
    QByteArray bytes;
    const QString path = ResolvePathCase(absolutePath);
    if (!ReadInside(path, bytes)) {
        clear();
        Current_.clear();
        return false;
    }
    Current_ = path;
    document()->setBaseUrl(QUrl::fromLocalFile(path));
    setHtml(DecodePage(bytes));
    clearHistory();
    return true;
}

QVariant TTyHtmlView::loadResource(int type, const QUrl& name) {
    // Only files of the program folder: a page never makes the program fetch anything remote.
    QUrl url = name;
    if (url.isRelative())
        url = document()->baseUrl().resolved(url);
    if (!url.isLocalFile())
        return QVariant();
    QByteArray bytes;
    if (!ReadInside(url.toLocalFile(), bytes))
        return QVariant();
    if (type == QTextDocument::StyleSheetResource || type == QTextDocument::HtmlResource)
        return DecodePage(bytes);
    return bytes;
}

void TTyHtmlView::LinkClicked(const QUrl& link) {
    QUrl url = link.isRelative() ? document()->baseUrl().resolved(link) : link;
    const QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https" || scheme == "mailto") {
        QDesktopServices::openUrl(url);
        return;
    }
    if (!url.isLocalFile())
        return;
    const QString fragment = url.fragment();
    const QString file = url.toLocalFile();
    if (ResolvePathCase(file) != Current_ && !LoadFile(file))
        return;
    if (!fragment.isEmpty())
        scrollToAnchor(fragment);
}

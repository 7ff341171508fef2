#include "HtmlView.h"

#include "common/Cp1250.h"
#include "common/Language.h"
#include "common/ProgramFolder.h"
#include "common/RegularFile.h"
#include "common/translations.h"
#include "resources/ArchiveLoaders.h"
#include "resources/Jpeg.h"
#include "ui/FocusMark.h"
#include "ui/HousePalette.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// No page or picture of ours comes near this; anything larger is not read at all.
constexpr qint64 MaxResourceBytes = 16 << 20;

QString DecodePage(const QByteArray& bytes) {
    const std::string raw(bytes.constData(), size_t(bytes.size()));
    return cp1250::LooksLikeUtf8(raw) ? QString::fromUtf8(bytes) : cp1250::Decode(raw);
}

// Reads a regular file of the program folder (links and ".." resolved first) of at most
// MaxResourceBytes. A FIFO, a device or a folder is never opened for reading: it could block or
// never end.
bool ReadInside(const QString& path, QByteArray& bytes) {
    const QString canonical = QFileInfo(ResolvePathCase(path)).canonicalFilePath();
    if (canonical.isEmpty() || !TTyHtmlView::InsideProgramFolder(canonical))
        return false;
    return ReadRegularFile(canonical, MaxResourceBytes, bytes) == TFileStatus::Ok;
}

// Qt's HTML parser takes time that grows much faster than the page with nested blocks, so a page
// is measured before it is parsed. The largest shipped page is 3.2 KB with blocks nested 3 deep.
constexpr qint64 MaxPageBytes = 1 << 20;
constexpr int MaxPageDepth = 32;

// How deep the page's block containers (div, table, lists, quotes) nest, counted over the raw tags
// without parsing; stops counting once past `limit`.
int BlockDepth(const QByteArray& page, int limit) {
    static const char* const blocks[] = {"div",        "table",  "ul",   "ol", "dl",
                                         "blockquote", "center", "menu", "dir"};
    int depth = 0, deepest = 0;
    const char* p = page.constData();
    const char* const end = p + page.size();
    while ((p = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)))) != nullptr) {
        ++p;
        const bool closing = p < end && *p == '/';
        if (closing)
            ++p;
        char name[12];
        size_t n = 0;
        while (p < end && n < sizeof name - 1 && std::isalpha(static_cast<unsigned char>(*p)))
            name[n++] = char(std::tolower(static_cast<unsigned char>(*p++)));
        name[n] = 0;
        if (p < end && std::isalpha(static_cast<unsigned char>(*p)))
            continue; // a longer name than any block's
        for (const char* block : blocks)
            if (std::strcmp(name, block) == 0) {
                depth = closing ? std::max(0, depth - 1) : depth + 1;
                break;
            }
        deepest = std::max(deepest, depth);
        if (deepest > limit)
            break;
    }
    return deepest;
}

// A page names the program's version as "@TYPORIA_VERSION@": the build's own number, so the
// pages never go stale when the version changes.
QString WithBuildValues(QString page) {
    return page.replace(QLatin1String("@TYPORIA_VERSION@"), QLatin1String(TYPORIA_VERSION));
}

} // namespace

TTyHtmlView::TTyHtmlView(QWidget* parent) : QTextBrowser(parent) {
    setFrameShape(QFrame::NoFrame);
    AddFocusMark(this);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(16);
    document()->setDefaultFont(font);
    document()->setDefaultStyleSheet(QStringLiteral("pre, code, tt, kbd { font-family: 'Courier New'; }"));
    QPalette pal = palette();
    pal.setColor(QPalette::Link, house::kNavy);
    pal.setColor(QPalette::LinkVisited, house::kNavy);
    setPalette(pal);
    connect(this, &QTextBrowser::anchorClicked, this, &TTyHtmlView::LinkClicked);
}

QString TTyHtmlView::PageRefusal(const QByteArray& bytes, const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    if (bytes.size() > MaxPageBytes)
        return TranslateFormat(QStringLiteral("HelpPageTooLarge"), {shown, MaxPageBytes / 1024});
    if (BlockDepth(bytes, MaxPageDepth) > MaxPageDepth)
        return TranslateFormat(QStringLiteral("HelpPageTooDeep"), {shown, MaxPageDepth});
    return QString();
}

bool TTyHtmlView::InsideProgramFolder(const QString& absolutePath) {
    const QString root = QFileInfo(ProgramFolder()).canonicalFilePath();
    // A name with a NUL comes back from Qt unresolved, links and all (see RealPath).
    if (root.isEmpty() || absolutePath.contains(QChar(0)))
        return false;
    QFileInfo info(ResolvePathCase(absolutePath));
    QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty()) // a missing file: judge the folder it would be in
        canonical = QDir::cleanPath(info.absoluteFilePath());
    return canonical.startsWith(root + "/");
}

QString TTyHtmlView::PagePath(const QString& relativePath) {
    const QString path = ProgramFolderPath(language::HelpPage(relativePath));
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
    Pending_ = false;
    PendingScroll_ = 0;
    if (!ReadInside(path, bytes)) {
        clear();
        Current_.clear();
        return false;
    }
    Current_ = path;
    if (LoadWhenShown_ && !isVisible()) {
        // Checked and remembered; parsed and laid out only when someone can see it.
        clear();
        Pending_ = true;
        return true;
    }
    document()->setBaseUrl(QUrl::fromLocalFile(path));
    const QString refusal = PageRefusal(bytes, path);
    if (!refusal.isEmpty())
        setHtml(QStringLiteral("<p>") + refusal.toHtmlEscaped() + QStringLiteral("</p>"));
    else
        setHtml(WithBuildValues(DecodePage(bytes)));
    clearHistory();
    return true;
}

void TTyHtmlView::SetLoadWhenShown(bool on) {
    LoadWhenShown_ = on;
    if (on && !isVisible())
        Drop();
    else if (!on && Pending_)
        ShowCurrent();
}

bool TTyHtmlView::ShowCurrent() {
    const int scroll = PendingScroll_;
    const bool ok = LoadFile(Current_);
    if (ok && scroll > 0) {
        document()->size(); // lays the page out, so that the scroll bar has its range
        verticalScrollBar()->setValue(scroll);
    }
    return ok;
}

void TTyHtmlView::Drop() {
    if (Pending_ || Current_.isEmpty())
        return;
    PendingScroll_ = verticalScrollBar()->value();
    clear();
    Pending_ = true;
}

void TTyHtmlView::showEvent(QShowEvent* event) {
    QTextBrowser::showEvent(event);
    // The page may have changed on disk since it was checked; then the view is left empty.
    if (LoadWhenShown_ && Pending_)
        ShowCurrent();
}

void TTyHtmlView::hideEvent(QHideEvent* event) {
    QTextBrowser::hideEvent(event);
    if (LoadWhenShown_)
        Drop();
}

QVariant TTyHtmlView::loadResource(int type, const QUrl& name) {
    // Every resource is answered here, and always with a value: for an empty answer Qt would load
    // the file itself, from anywhere. Only files of the program folder are read, nothing remote.
    QUrl url = name;
    if (url.isRelative())
        url = document()->baseUrl().resolved(url);
    QByteArray bytes;
    const bool read = url.isLocalFile() && ReadInside(url.toLocalFile(), bytes);
    switch (type) {
    case QTextDocument::HtmlResource:
    case QTextDocument::StyleSheetResource:
    case QTextDocument::MarkdownResource:
        // A page reached through a link is held to the same bounds as one loaded directly.
        if (read && type == QTextDocument::HtmlResource) {
            if (const QString refusal = PageRefusal(bytes, url.toLocalFile()); !refusal.isEmpty())
                return QStringLiteral("<p>") + refusal.toHtmlEscaped() + QStringLiteral("</p>");
        }
        return read ? DecodePage(bytes) : QString(QLatin1String(""));
    case QTextDocument::ImageResource: {
        QImage image;
        // A high-density screen shows the picture's "@2x" file when one lies beside it.
        QByteArray sharper;
        const bool twice =
            read && PictureRatio() > 1 &&
            ReadInside(QString::fromStdString(HiDpiName(url.toLocalFile().toStdString())), sharper);
        if (twice)
            bytes = sharper;
        if (read) {
            // Decoded by the format its name says first: guessing from the content loads every
            // image plugin there is (and their libraries) for the first picture.
            const QByteArray format = QFileInfo(url.toLocalFile()).suffix().toLower().toLatin1();
            QSize refused; // beyond the picture bound by its header: not decoded in any way
            if (!format.isEmpty())
                image = DecodePicture(bytes.constData(), size_t(bytes.size()), format.constData(), &refused);
            if (image.isNull() && !refused.isValid()) {
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                QImageReader reader(&buffer);
                if (PictureSizeAllowed(reader.size().width(), reader.size().height()))
                    image = reader.read();
            }
            if (twice)
                image.setDevicePixelRatio(2.0);
        }
        // Qt's image handler loads a picture by its name when it is given a null one, so a refused
        // or undecodable picture is a transparent dot instead.
        if (image.isNull()) {
            image = QImage(1, 1, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
        }
        return image;
    }
    default:
        return bytes;
    }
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

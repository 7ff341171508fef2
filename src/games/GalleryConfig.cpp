/*
 * Keeps the parsed gallery configuration and answers each question by walking its tree again, so
 * only the document and the theme list are stored. Load or SetText must come first, because every
 * query passes through Root, which throws while there is no document. LoadThemes takes its mask,
 * titles member and default theme from that document and remembers the language it ran in, which
 * lets ThemesLoaded ask for a rebuild after a change. Missing nodes throw, while a bad value in a
 * level or an unreadable archive costs only that item.
 */
#include "GalleryConfig.h"

#include "common/Cp1250.h"
#include "common/Language.h"
#include "common/ProgramFolder.h"
#include "common/RegularFile.h"
#include "common/TextUtils.h"
#include "common/translations.h"
#include "resources/ZLIBArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// Treats a null parent like a missing child. The path serves only the message and must end with
// "/", since the name is appended directly. The returned node belongs to the document and is gone
// once SetText replaces it.
const TXMLNode& Need(const TXMLNode* parent, const std::string& name, const std::string& path) {
    const TXMLNode* node = parent ? parent->ChildByName(name) : nullptr;
    if (!node)
        throw EGalleryConfigError("gallery.xml: missing node " + path + name);
    return *node;
}

} // namespace

const TXMLNode& TGalleryConfig::Root() const {
    if (!Document_)
        throw EGalleryConfigError("gallery.xml: not loaded");
    return Need(Document_.get(), "Gallery", "");
}

void TGalleryConfig::SetText(const std::string& xml) {
    TXMLStringReader reader(xml);
    // The old document is replaced only once parsing has succeeded, so a text that throws leaves
    // the previous configuration in use.
    Document_ = reader.ReadDocument();
}

void TGalleryConfig::Load() {
    const QString path = ProgramFolderPath(QStringLiteral("gallery\\gallery.xml"));
    // The configuration is a few kilobytes: a regular file of at most 1 MB, never a FIFO or a device.
    if (LeadsOutOfProgramFolder(path))
        throw std::runtime_error(PathOutsideMessage(path).toStdString());
    QByteArray bytes;
    if (ReadRegularFile(path, 1 << 20, bytes) != TFileStatus::Ok)
        throw std::runtime_error("cannot read " + path.toStdString());
    SetText(bytes.toStdString());
}

// Each step passes its own path, so the message shows how far the search got: without that node,
// "ThemeMask" is reported as "Gallery/Params/ThemeMask".
std::string TGalleryConfig::Param(const std::string& name) const {
    const TXMLNode& params = Need(&Root(), "Params", "Gallery/");
    const TXMLNode& param = Need(&params, name, "Gallery/Params/");
    return Need(&param, "Value", "Gallery/Params/" + name + "/").Value;
}

// The number is not checked against the levels here; StartGalleryGame clamps it.
int TGalleryConfig::DefLevel() const {
    const TXMLNode& params = Need(&Root(), "Params", "Gallery/");
    const TXMLNode& param = Need(&params, "DefLevel", "Gallery/Params/");
    return Need(&param, "Value", "Gallery/Params/DefLevel/").AsInteger();
}

std::vector<TGalleryLevel> TGalleryConfig::Levels() const {
    const TXMLNode& levels = Need(&Root(), "Levels", "Gallery/");
    std::vector<TGalleryLevel> out;
    for (int i = 0; i < levels.ChildCount(); ++i) {
        const TXMLNode* level = levels.Child(i);
        if (level->Kind != TXMLNodeKind::Element)
            continue;
        const std::string path = "Gallery/Levels/" + level->Name + "/";
        TGalleryLevel l;
        l.Name = Need(level, "Name", path).Value;
        // An optional wording in the interface's language ("Name_en"), else the Polish name.
        if (const std::string variant = language::NameVariant("Name"); !variant.empty())
            if (const TXMLNode* local = level->ChildByName(variant); local && !local->Value.empty())
                l.Name = local->Value;
        // The nodes are looked up before the try block, so a missing one ends the whole call,
        // while a value that fails to convert marks only its level.
        const TXMLNode& maxTime = Need(level, "MaxTimePerChar", path);
        const TXMLNode& cols = Need(level, "ColCnt", path);
        const TXMLNode& rows = Need(level, "RowCnt", path);
        const TXMLNode& gameTime = Need(level, "GameTime", path);
        const TXMLNode& words = Need(level, "WordsCnt", path);
        try {
            // The first bad value skips the rest: if RowCnt is no integer, GameTime and WordsCnt
            // stay 0. A level's numbers therefore count only while Fault is empty.
            l.MaxTimePerChar = maxTime.AsInteger();
            l.ColCnt = cols.AsInteger();
            l.RowCnt = rows.AsInteger();
            l.GameTime = gameTime.AsInteger();
            l.WordsCnt = words.AsInteger();
            // 5000 words are still accepted, 5001 are not.
            if (l.WordsCnt > MaxGalleryWords)
                l.Fault = TranslateFormat(QStringLiteral("GalleryTooManyWords"),
                                          {cp1250::Decode(l.Name), QStringLiteral("gallery\\gallery.xml"),
                                           l.WordsCnt, MaxGalleryWords})
                              .toStdString();
        } catch (const EXMLError& e) {
            l.Fault = e.what();
        }
        // Faulty levels are kept in the list too, so an index still means the same position in the
        // document.
        out.push_back(std::move(l));
    }
    return out;
}

// The "#" test also drops the "#ThemeName" line, which stands in the same member and is read by
// LoadThemes.
std::vector<std::string> PaintingEntries(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (!line.empty() && line[0] != '#' && line.find('=') != std::string::npos)
            out.push_back(line);
    return out;
}

TPaintingEntry SplitPaintingEntry(const std::string& entry) {
    const size_t eq = entry.find('=');
    if (eq == std::string::npos)
        return {entry, std::string()};
    const std::string rest = entry.substr(eq + 1);
    // "a=b=c" gives the member "a" and the title "b". Without a second "=", find returns npos and
    // substr keeps the whole rest.
    return {entry.substr(0, eq), rest.substr(0, rest.find('='))};
}

std::vector<QString> TGalleryConfig::LoadThemes() {
    std::vector<QString> refused;
    Themes_.clear();
    // Marked as loaded before the parameters are read, so after a refused mask or a missing node
    // ThemesLoaded still answers true until the language changes.
    ThemesLoaded_ = true;
    ThemesLanguage_ = language::Current();
    const std::string mask = Param("ThemeMask");
    const std::string titlesFile = Param("TitlesFile");
    const std::string defTheme = Param("DefTheme");

    // The mask's folder part names the folder of the archives; its last part is the wildcard.
    const QString qmask = QString::fromLocal8Bit(mask.c_str());
    // Either kind of slash may end the folder part. Without one the cut is -1, which leaves the
    // whole mask as the pattern.
    const int cut = std::max(qmask.lastIndexOf(QLatin1Char('\\')), qmask.lastIndexOf(QLatin1Char('/')));
    const QString folder = ProgramFolderPath(cut >= 0 ? qmask.left(cut) : QString());
    const QString pattern = qmask.mid(cut + 1);
    if (!InsideProgramFolder(folder)) {
        refused.push_back(PathOutsideMessage(qmask));
        return refused;
    }
    QDir dir(folder);
    QStringList names = dir.entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (!QFileInfo(path).isFile())
            continue;
        if (!InsideProgramFolder(path)) { // a link in the folder to an archive elsewhere
            refused.push_back(PathOutsideMessage(path));
            continue;
        }
        try {
            TZLBArchive archive;
            archive.SetArchiveName(path);
            archive.Open();
            std::vector<std::string> lines;
            archive.LoadStrings(lines, titlesFile);
            archive.Close();
            TThemeItem item;
            item.ArchivePath = path.toStdString();
            if (const std::string variant = language::NameVariant("#ThemeName"); !variant.empty())
                item.ThemeName = FindMarker(lines, variant);
            // Falls back to the plain name when the language has no variant or the archive lacks
            // it. If that is missing too, the theme is listed with an empty name.
            if (item.ThemeName.empty())
                item.ThemeName = FindMarker(lines, "#ThemeName");
            // Compares the full file name including its extension, and letter case matters.
            item.IsDefault = name.toStdString() == defTheme;
            Themes_.push_back(std::move(item));
        } catch (const std::exception&) {
            // An archive that cannot be read is no theme; the others still are.
        }
    }
    return refused;
}

bool TGalleryConfig::ThemesLoaded() const {
    // Read again after a change of language, for the names in the new one.
    return ThemesLoaded_ && ThemesLanguage_ == language::Current();
}

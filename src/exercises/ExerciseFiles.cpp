// Listing an exercise folder for the chooser.
#include "exercises/ExerciseFiles.h"

#include "common/Cp1250.h"
#include "common/ProgramFolder.h"
#include "common/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The file name as the chooser shows it when the file has no title: upper case, cp1250.
std::string UpperName(const QString& fileName) {
    const QString upper = fileName.toUpper();
    if (auto bytes = cp1250::Encode(upper))
        return *bytes;
    std::string out;
    for (QChar c : upper) {
        auto b = cp1250::FromUnicode(c.unicode());
        out.push_back(b ? char(*b) : '?');
    }
    return out;
}

} // namespace

TItem ReadExerciseItem(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw EExerciseFileError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(filePath, file.errorString()).toStdString());
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EExerciseFileError(
            QStringLiteral("Cannot read file \"%1\". %2").arg(filePath, file.errorString()).toStdString());
    const std::vector<std::string> lines =
        SplitLines(std::string_view(data.constData(), size_t(data.size())));
    TItem item;
    item.FilePath = filePath;
    item.Title = FindMarker(lines, "#title");
    item.HTMLInfo = FindMarker(lines, "#HTMLInfo");
    if (item.Title.empty())
        item.Title = UpperName(QFileInfo(filePath).fileName());
    return item;
}

void ListExerciseFolder(const QString& mask, std::vector<TItem>& list) {
    list.clear();
    const QString resolved = ProgramFolderPath(mask);
    const qsizetype slash = resolved.lastIndexOf(QLatin1Char('/'));
    const QString folder = resolved.left(slash + 1);
    const QString pattern = resolved.mid(slash + 1);
    const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern),
                                   QRegularExpression::CaseInsensitiveOption);

    // Directories are left out: they cannot be typed, and opening one would stop the listing.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    struct TName {
        QString Upper, Real;
    };
    std::vector<TName> found;
    for (const QString& name : names)
        if (match.match(name).hasMatch())
            found.push_back({name.toUpper(), name});
    std::sort(found.begin(), found.end(), [](const TName& a, const TName& b) {
        const int c = a.Upper.compare(b.Upper, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.Real < b.Real;
    });
    for (const TName& n : found)
        list.push_back(ReadExerciseItem(folder + n.Real));
}

// Listing an exercise folder for the chooser.
#include "exercises/ExerciseFiles.h"

#include "common/Cp1250.h"
#include "common/FileMask.h"
#include "common/Language.h"
#include "common/ProgramFolder.h"
#include "common/TextFile.h"
#include "common/TextUtils.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// The file name as the chooser shows it when the file has no title: upper case, cp1250.
std::string UpperName(const QString& fileName) {
    return cp1250::Encode(fileName.toUpper());
}

} // namespace

TItem ReadExerciseItem(const QString& filePath) {
    // The markers sit at the top: the head of the file is enough, however long the file is.
    std::vector<std::string> lines;
    const TTextStatus status = ReadTextHeadLines(filePath, kMarkerHeadBytes, lines);
    // A binary file keeps its entry under its own name; starting it says it is not text.
    if (status != TTextStatus::Ok && status != TTextStatus::NotText)
        throw EExerciseFileError(TextStatusMessage(status, filePath).toStdString());
    TItem item;
    item.FilePath = filePath;
    // The interface's language may name the exercise in its own words ("#title_en"); the text to
    // type stays as it is.
    if (const std::string variant = language::NameVariant("#title"); !variant.empty())
        item.Title = FindMarker(lines, variant);
    if (item.Title.empty())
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
    if (!InsideProgramFolder(folder))
        throw EExerciseFileError(PathOutsideMessage(mask).toStdString());

    // A folder, a FIFO or a device (after following links) is left out: it cannot be typed, and
    // opening one could hang the listing. A link to nothing stays, so its reader reports it.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    struct TName {
        QString Upper, Real;
    };
    std::vector<TName> found;
    QStringList outside;
    for (const QString& name : names) {
        if (!MatchesFileMask(name, pattern) || RegularFileStatus(folder + name) == TFileStatus::NotRegular)
            continue;
        // A link in the folder to a file elsewhere is left out and named once the list is made.
        if (!InsideProgramFolder(folder + name))
            outside << PathOutsideMessage(folder + name);
        else
            found.push_back({name.toUpper(), name});
    }
    std::sort(found.begin(), found.end(), [](const TName& a, const TName& b) {
        const int c = a.Upper.compare(b.Upper, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.Real < b.Real;
    });
    for (const TName& n : found)
        list.push_back(ReadExerciseItem(folder + n.Real));
    if (!outside.isEmpty())
        throw EExerciseFileError(outside.join(QLatin1Char('\n')).toStdString());
}

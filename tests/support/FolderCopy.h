// A copy of a whole folder (the built program folder, for a run of the real program in a place of
// its own): every file and subfolder, hidden ones too, with their permissions.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

// False as soon as a folder cannot be made or a file cannot be copied.
inline bool CopyFolder(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + QLatin1Char('/') + QDir(from).relativeFilePath(src);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(dst))
                return false;
        } else {
            if (!QDir().mkpath(QFileInfo(dst).path()) || !QFile::copy(src, dst))
                return false;
            QFile::setPermissions(dst, QFile::permissions(src));
        }
    }
    return true;
}

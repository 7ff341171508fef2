// Scenario archives for the course tests: members written with the real archive writer into a
// temporary program folder.
#pragma once

#include "ZlbWriter.h"
#include "common/Cp1250.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace coursetest {

// cp1250 bytes of UTF-8 source text.
inline std::string Cp(const char* utf8) {
    return cp1250::Encode(QString::fromUtf8(utf8));
}

inline std::string Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\r\n";
    return s;
}

// Writes "scenario.zlb" (or `name`) into `folder` holding the members (name, text).
inline QString WriteScenarioArchive(const QString& folder,
                                    const std::vector<std::pair<std::string, std::string>>& members,
                                    const QString& name = QStringLiteral("scenario.zlb")) {
    std::vector<zlbwrite::Member> list;
    for (const auto& [member, text] : members) {
        zlbwrite::Member m;
        m.Name = member;
        m.Data = text;
        list.push_back(m);
    }
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string bytes = zlbwrite::WriteArchive(list);
    file.write(bytes.data(), qint64(bytes.size()));
    return path;
}

} // namespace coursetest

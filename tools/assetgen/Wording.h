// The words drawn on faces and backgrounds, per interface language. Drawers write their worded
// pictures once per language: Polish under the plain member names, English under "en/" with the
// same layout, and only where the English words differ (an "OK" face serves both).
#pragma once

#include <QString>
#include <initializer_list>
#include <vector>

namespace assets {

class TWording {
public:
    // The languages pictures are drawn in, Polish first.
    static const std::vector<TWording>& All();

    // "" for Polish, "en/" for English: the folder of the language's members.
    const QString& Folder() const { return Folder_; }
    bool Polish() const { return Folder_.isEmpty(); }
    // The words for the Polish `text` (UTF-8) in this language. A Polish text the English table
    // lacks stops assetgen: a worded picture is never left in Polish by mistake.
    QString operator()(const char* text) const;
    // Whether a picture with these words needs drawing in this language: always in Polish, in
    // another language when any of the words differ.
    bool Needs(std::initializer_list<const char*> texts) const;

private:
    explicit TWording(QString folder) : Folder_(std::move(folder)) {}
    QString Folder_;
};

} // namespace assets

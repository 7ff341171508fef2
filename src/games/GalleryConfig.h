// The gallery's configuration "gallery\gallery.xml" and the list of picture themes found next to
// it, and the pieces of the titles members.
#pragma once

#include "platform/XMLReader.h"

#include <QString>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A required node of the configuration is missing; the message names its path.
class EGalleryConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TGalleryLevel {
    std::string Name; // cp1250
    int MaxTimePerChar = 0;
    int ColCnt = 0;
    int RowCnt = 0;
    int GameTime = 0;
    int WordsCnt = 0;
    // Why this level cannot be played (a value that is no integer, a word count beyond the bound),
    // as the player is told when she starts it; empty for a sound level. The others stay playable.
    std::string Fault;
};

// The most words a level may ask of the word generator (the shipped levels ask for at most 200).
constexpr int MaxGalleryWords = 5000;

struct TThemeItem {
    std::string ArchivePath; // a real file path (UTF-8 on disk)
    std::string ThemeName;   // cp1250
    bool IsDefault = false;
};

// The gallery's configuration "gallery\gallery.xml" and the list of picture themes found next to
// it, kept for the whole run by the games' frame (a test keeps its own).
class TGalleryConfig {
public:
    // Reads "gallery\gallery.xml" from the program folder and replaces the kept document. A file that
    // cannot be read or parsed throws (EXMLError with the reader's message, or std::runtime_error).
    void Load();
    // Parses a document given as text and keeps it (the same as Load, for tests).
    void SetText(const std::string& xml);
    // The kept document, or nullptr before the first load.
    const TXMLNode* Document() const { return Document_.get(); }
    // The text of `Gallery/Params/<name>/Value`; EGalleryConfigError when a node is missing.
    std::string Param(const std::string& name) const;
    // The levels in document order; EGalleryConfigError for a missing node. A value that is not an
    // integer (or a word count beyond MaxGalleryWords) marks only its level, in `Fault`.
    std::vector<TGalleryLevel> Levels() const;
    // `DefLevel` as an integer.
    int DefLevel() const;
    // Builds (or rebuilds) the theme list from the archives matching `ThemeMask`; an archive that
    // cannot be read is left out. Needs the configuration. Returns the messages that refuse a mask
    // or an archive leading out of the program folder.
    std::vector<QString> LoadThemes();
    const std::vector<TThemeItem>& Themes() const { return Themes_; }
    // True once LoadThemes has run in the current language (the list may still be empty).
    bool ThemesLoaded() const;

private:
    const TXMLNode& Root() const;

    std::unique_ptr<TXMLNode> Document_;
    std::vector<TThemeItem> Themes_;
    bool ThemesLoaded_ = false;
    QString ThemesLanguage_; // the theme names are in this language
};

// The painting entries of a titles member's lines: not empty, not starting with "#", with "=".
std::vector<std::string> PaintingEntries(const std::vector<std::string>& lines);
// A painting entry's picture member (before the first "=") and title (up to a second "=", if any).
struct TPaintingEntry {
    std::string Member;
    std::string Title;
};
TPaintingEntry SplitPaintingEntry(const std::string& entry);

/*
 * Supplies the words for the pictures in Polish and English, with the Polish text itself as the
 * key. A TWording holds just its member folder, and an empty folder is what marks it as Polish,
 * which passes text through without a lookup. English goes through one table, built on first use
 * and shared by both languages' objects. Needs() runs words through the call operator until one
 * differs, so merely asking whether a picture needs drawing can end the program when a translation
 * is missing.
 */
#include "Wording.h"

#include <QHash>
#include <cstdio>
#include <cstdlib>

namespace assets {
namespace {

// Polish words of the pictures and their English.
const QHash<QString, QString>& English() {
    // Built once, on the first call. operator() compares iterators from separate calls of this
    // function, which works only because each call returns the same table.
    static const QHash<QString, QString> words = [] {
        // Polish first, English second. Lookup is exact, case and punctuation included: "Koniec"
        // gives "Abandon" but "koniec" gives "finish". Pairs with equal words, such as "OK", have
        // to be listed too, since a text without an entry ends the run.
        const char* const pairs[][2] = {
            // Main menu.
            {"nauka pisania bezwzrokowego wszystkimi dziesięcioma palcami",
             "learn to touch-type with all ten fingers"},
            {"Kurs", "Course"},
            {"Ćwiczenia", "Exercises"},
            {"Gry", "Games"},
            {"Wyniki", "Results"},
            {"Opcje", "Options"},
            {"Uczniowie", "Students"},
            {"Pomoc", "Help"},
            {"O programie", "About"},
            {"Licencje", "Licences"},
            {"Wyjście", "Exit"},
            {"Lekcja po lekcji: od pierwszych liter do całej klawiatury.",
             "Lesson by lesson: from the first letters to the whole keyboard."},
            {"Teksty, wiersze, ćwiczenia palców, generator i własny plik.",
             "Texts, poems, finger drills, the generator and your own file."},
            {"Galeria obrazów i bombowiec: trening w zabawie.",
             "The picture gallery and the bomber: practice through play."},
            {"Twoja szybkość i poprawność, także na wykresach.", "Your speed and accuracy, in charts too."},
            {"Klawiatura, czcionka, kolory, dźwięki i tryb ekranu.",
             "Keyboard, font, colours, sounds and the screen mode."},
            {"Zmień ucznia albo dopisz nowego.", "Switch to another student or add a new one."},
            {"Jak korzystać z programu i jak ćwiczyć.", "How to use the program and how to practise."},
            {"Kilka słów o Typorii 2.", "A few words about Typoria 2."},
            {"Wersja programu, licencje i skąd pochodzą jego dane.",
             "The program's version, its licences and where its data comes from."},
            {"Zakończ pracę z programem.", "Close the program."},
            {"Wskaż przycisk myszą lub klawiszem Tab, a tu pojawi się jego opis.",
             "Point at a button with the mouse or the Tab key and its description appears here."},
            // Push buttons.
            {"OK", "OK"},
            {"Anuluj", "Cancel"},
            {"Menu", "Menu"},
            {"Start", "Start"},
            {"Drukuj", "Print"},
            {"Kursy", "Courses"},
            {"Raport klasy", "Class report"},
            {"Wskazówki", "Tips"},
            {"Pauza", "Pause"},
            {"Koniec", "Abandon"}, // leaves the exercise unsaved: not a "Finish" that saves
            {"Nowy", "New"},
            {"Usuń", "Delete"},
            // Tabs.
            {"Generator", "Generator"},
            {"Wiersze", "Poems"},
            {"Palce", "Fingers"},
            {"Teksty", "Texts"},
            {"Własny tekst", "Own text"},
            {"Klawiatura", "Keyboard"},
            {"Ekran", "Screen"},
            {"Przegląd", "Overview"},
            {"Szybkość", "Speed"},
            {"Poprawność", "Accuracy"},
            {"Postępy", "Progress"},
            {"Galeria", "Gallery"},
            {"Bombowiec", "Bomber"},
            // Page titles.
            {"Statystyka", "Statistics"},
            {"Lekcja", "Lesson"},
            {"Wyniki ćwiczenia", "Exercise results"},
            {"Wybór kursu", "Choose a course"},
            {"Certyfikat", "Certificate"},
            {"Najlepsze wyniki", "Top scores"},
            // The gallery game.
            {"odsłonięto %:", "uncovered %:"},
            {"punkty:", "points:"},
            {"zn./min:", "chars/min:"},
            {"stracone:", "lost:"},
            {"pauza", "pause"},
            {"koniec", "finish"},
            {"nowy obraz", "new picture"},
            {"powtórz", "repeat"},
            // The bomber game.
            {"poziom", "level"},
            {"zestrzelone:", "shot down:"},
            {"pomyłki:", "mistakes:"},
            {"spadły:", "landed:"},
        };
        QHash<QString, QString> table;
        // insert replaces the value of an existing key, so the later of two pairs with the same
        // Polish text would win.
        for (const auto& pair : pairs)
            table.insert(QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
        return table;
    }();
    return words;
}

} // namespace

const std::vector<TWording>& TWording::All() {
    // The empty folder makes the first entry Polish. The constructor is private, so the languages
    // are made here and other code can only refer to or copy them.
    static const std::vector<TWording> all = {TWording(QString()), TWording(QStringLiteral("en/"))};
    return all;
}

QString TWording::operator()(const char* text) const {
    const QString polish = QString::fromUtf8(text);
    // Polish returns before the table is consulted, so a text with no entry goes unnoticed until
    // it is asked for in English.
    if (Polish())
        return polish;
    const auto it = English().constFind(polish);
    if (it == English().constEnd()) {
        std::fprintf(stderr, "assetgen: no English for the picture words \"%s\"\n", text);
        std::exit(1);
    }
    return *it;
}

bool TWording::Needs(std::initializer_list<const char*> texts) const {
    if (Polish())
        return true;
    // In English {"OK"} gives false, as both words are "OK", while {"OK", "Anuluj"} gives true at
    // "Cancel". The loop stops at the first difference, so words after it are not looked up, and
    // an empty list gives false.
    for (const char* text : texts)
        if ((*this)(text) != QString::fromUtf8(text))
            return true;
    return false;
}

} // namespace assets

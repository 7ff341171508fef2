#!/usr/bin/env python3
"""Writes the two course scenarios (data/archives/scenario/INDEX_01.SCN and INDEX_02.SCN).

Course 1 walks a beginner through the standard exercises in the order of the lesson plan in
make_lessons.py: every lesson opens with its instruction page, warms up on letter groups of the new
keys, types the lesson's text and, where the dictionary has enough words made of the keys taught so
far, practises words. A few pages of our own (data/help/course/) stand before the lessons that need
a new habit: the Shift keys, the right Alt for Polish letters, the digit row. Course 2 is a short
refresher by keyboard rows for students who can already type. Both end with the certificate.

The output is deterministic; run the script again after changing the plan or the dictionary.
"""
import os
import sys

import make_lessons as lessons

OUT = os.path.join(lessons.ROOT, "data", "archives", "scenario")
LETTERS = 150       # letters of a letter drill
WORDS = 40          # words of a word drill
MIN_WORDS = 25      # dictionary words a word drill needs at least

# Pages of our own shown before the lesson that first needs them (by the lesson's first new key).
HABITS = {
    "H": ("Wielkie litery i klawisz Shift", "help\\course\\shift.htm"),
    "ą": ("Polskie litery z prawym Altem", "help\\course\\altgr.htm"),
    "4": ("Rząd cyfr", "help\\course\\cyfry.htm"),
}
CERTIFICATE = "help\\course\\certyfikat.htm"


def dictionary():
    with open(lessons.WORDS, encoding="utf-8") as f:
        return [w for w in f.read().split("\n") if w]


def usable_words(words, letters):
    allowed = set(letters)
    return sum(1 for w in words if set(w) <= allowed)


def letter_set(chars):
    """The keys of a drill: no blank (the generator adds its own) and each key once."""
    seen = []
    for c in chars:
        if c != " " and c not in seen:
            seen.append(c)
    return "".join(seen)


def line(number, name, params):
    for part in (name, params):
        assert "~" not in part, part
    assert len(name) <= 40, name  # the exercise table keeps 40 characters
    return f"{number}~{name}~{params}"


def course_one(words):
    out = [
        "#TITLE=Kurs podstawowy: pisanie bezwzrokowe od pierwszych liter",
        "#NOTE=help\\course\\kurs_1.htm",
        "// Kurs dla początkujących na polskim układzie klawiatury (programisty).",
        "// Lekcja: strona z nowymi klawiszami, rozgrzewka na literach, tekst lekcji i wyrazy.",
        "",
        "@1~Zanim zaczniesz",
        line(1, "Jak pracować z kursem", "HTML|help\\course\\wstep.htm"),
        line(2, "Palce na klawiaturze", "HTML|help\\fingers_tab.htm"),
        "",
    ]
    taught = ""
    number = 1
    games = 0
    for index, (title, new, sentences) in enumerate(lessons.PLAN, start=1):
        number += 1
        taught += new
        nn = f"{index:02d}"
        out.append(f"@{number}~Lekcja {index}: {title}")
        ex = 0

        def add(name, params):
            nonlocal ex
            ex += 1
            out.append(line(ex, name, params))

        new_keys = letter_set(new)
        if new_keys and new_keys[0] in HABITS:
            name, page = HABITS[new_keys[0]]
            add(name, "HTML|" + page)
        add("Nowe klawisze", f"HTML|help\\lessons\\l_{nn}.htm")
        allowed = letter_set(taught)
        keys_named = " ".join(new_keys) if len(new_keys) <= 5 else "nowe klawisze"
        if new_keys:
            add("Rozgrzewka: " + keys_named, f"ExRandom|{LETTERS}|{allowed}|{new_keys}")
        add("Ćwiczenie lekcji", f"ExFix|courses\\full\\l_{nn}.txt")
        lower = letter_set(c for c in taught if c.islower())
        new_lower = letter_set(c for c in new_keys if c.islower())
        if not new_keys:
            add("Wyrazy z całej klawiatury", f"ExWords|{WORDS + 20}||")
            # the whole keyboard is known: a gallery game, a level harder each time (up to the fourth)
            games += 1
            add("Gra: galeria", f"Gallery|||{min(games, 4)}")
            if games % 2 == 0:
                # and every other time the bomber, its first rows of difficulty
                add("Gra: bombowiec", f"Bomber|||{min(games // 2, 3)}")
        elif new_lower and usable_words(words, lower) >= MIN_WORDS:
            add("Wyrazy z nowymi literami", f"ExWords|{WORDS}|{lower}|{new_lower}")
        elif new_keys != new_lower:
            # capitals, digits and signs: more letter groups that stress them
            add("Dłuższa powtórka: " + keys_named, f"ExRandom|{LETTERS + 100}|{allowed}|{new_keys}")
        out.append("")
    number += 1
    out += [
        f"@{number}~Zakończenie kursu",
        line(1, "Tekst na koniec: Poranek na targu", "ExFix|courses\\texts\\mt_01.txt"),
        line(2, "Wyrazy z całej klawiatury", f"ExWords|{WORDS + 40}||"),
        line(3, "Gra: galeria", "Gallery|||3"),
        line(4, "Gra: bombowiec", "Bomber|||2"),
        line(5, "Co dalej?", "HTML|help\\course\\koniec.htm"),
        line(6, "Certyfikat", "Certificate|" + CERTIFICATE),
    ]
    return out


def course_two():
    lower = letter_set("asdfghjkl;qwertyuiopzxcvbnm,.")
    polish = "ąćęłńóśźż"
    capitals = "ABCDEFGHIJKLMNOPRSTUWYZĄĆĘŁŃÓŚŹŻ"
    digits = "1234567890"
    signs = "?!:\"()-"
    letters = letter_set(c for c in lower + polish if c.isalpha())
    return [
        "#TITLE=Kurs przypominający dla piszących",
        "#NOTE=help\\course\\kurs_2.htm",
        "// Krótka powtórka całej klawiatury, rząd po rzędzie.",
        "",
        "@1~Rząd środkowy",
        line(1, "O tym kursie", "HTML|help\\course\\powtorka.htm"),
        line(2, "Litery rzędu środkowego", f"ExRandom|{LETTERS}|asdfghjkl;|asdfghjkl;"),
        line(3, "Wyrazy z rzędu środkowego", f"ExWords|{WORDS}|asdfghjkl|"),
        "",
        "@2~Rząd górny",
        line(1, "Litery rzędu górnego", f"ExRandom|{LETTERS}|{lower}|qwertyuiop"),
        line(2, "Lewa ręka", "ExFix|courses\\fingers\\ph_09.txt"),
        line(3, "Wyrazy z rzędem górnym", f"ExWords|{WORDS}|{letter_set(c for c in lower if c.isalpha())}|qwertyuiop"),
        "",
        "@3~Rząd dolny",
        line(1, "Litery rzędu dolnego", f"ExRandom|{LETTERS}|{lower}|zxcvbnm,."),
        line(2, "Prawa ręka", "ExFix|courses\\fingers\\ph_10.txt"),
        line(3, "Wyrazy z rzędem dolnym", f"ExWords|{WORDS}|{letter_set(c for c in lower if c.isalpha())}|zxcvbnm"),
        "",
        "@4~Polskie litery",
        line(1, "Polskie litery z prawym Altem", "HTML|help\\course\\altgr.htm"),
        line(2, "Litery z ogonkami i kreskami", f"ExRandom|{LETTERS}|{letters}|{polish}"),
        line(3, "Wyrazy z polskimi literami", f"ExWords|{WORDS}|{letters}|{polish}"),
        line(4, "Gra: bombowiec, polskie litery", f"Bomber|{letters}|{polish}|1"),
        "",
        "@5~Wielkie litery",
        line(1, "Wielkie litery obiema rękami", f"ExRandom|{LETTERS}|{letters}|{capitals}"),
        line(2, "Wielkie polskie litery", "ExFix|courses\\full\\l_22.txt"),
        "",
        "@6~Cyfry i znaki",
        line(1, "Rząd cyfr", f"ExRandom|{LETTERS}|{letters}{digits}|{digits}"),
        line(2, "Liczby w zdaniach", "ExFix|courses\\full\\l_23.txt"),
        line(3, "Znaki przestankowe", f"ExRandom|{LETTERS}|{letters}{signs}|{signs}"),
        line(4, "Zdania ze znakami", "ExFix|courses\\full\\l_26.txt"),
        "",
        "@7~Całe teksty",
        line(1, "Burza nad jeziorem", "ExFix|courses\\texts\\mt_03.txt"),
        line(2, "Wszystkie klawisze", "ExFix|courses\\full\\l_32.txt"),
        line(3, "Wyrazy z całej klawiatury", f"ExWords|{WORDS + 40}||"),
        line(4, "Gra: galeria", "Gallery|||3"),
        "",
        "@8~Zakończenie kursu",
        line(1, "Co dalej?", "HTML|help\\course\\koniec.htm"),
        line(2, "Certyfikat", "Certificate|" + CERTIFICATE),
    ]


def write(name, lines):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    words = dictionary()
    write("INDEX_01.SCN", course_one(words))
    write("INDEX_02.SCN", course_two())


if __name__ == "__main__":
    if sys.argv[1:] == ["--check"]:
        import check_output
        # The generator's own output folders and the names it owns in them.
        OWNED = {"OUT": ["INDEX_0[12].SCN"]}
        sys.exit(check_output.check(sys.modules[__name__], OWNED, main))
    main()

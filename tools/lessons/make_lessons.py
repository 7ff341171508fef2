#!/usr/bin/env python3
"""Writes the standard exercises (data/courses/full/l_NN.txt) and their instruction pages
(data/help/lessons/l_NN.htm) from the lesson plan below.

Each lesson introduces one to three keys. Its text opens with two lines of letter groups on the new
keys, anchored on the home-row key of the same finger; then come words of the dictionary
(data/archives/ty/words.txt) made only of the keys taught so far, those with a new key first, or,
from the digits on, sentences written for the lesson. The instruction page names the finger of every
new key, read from the keyboard description (data/keyboards/geometry.txt, which the keyboard pictures
are drawn from, and the character file of the Polish programmer's layout), so page and keyboard
picture cannot disagree.

The output is deterministic: run the script again after changing the plan or the dictionary.
"""
import html
import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
WORDS = os.path.join(ROOT, "data", "archives", "ty", "words.txt")
LESSONS = os.path.join(ROOT, "data", "courses", "full")
PAGES = os.path.join(ROOT, "data", "help", "lessons")
PAGES_EN = os.path.join(ROOT, "data", "help", "en", "lessons")
GEOMETRY = os.path.join(ROOT, "data", "keyboards", "geometry.txt")
CHAR_FILE = os.path.join(ROOT, "data", "archives", "keyboards", "pl_prog_chars.txt")

LINE = 55           # characters a line, at most
WORD_CHARS = 430    # characters of words (or sentences) a lesson holds at least

FINGER_NAMES = {
    "L5": "lewy mały palec", "L4": "lewy palec serdeczny", "L3": "lewy palec środkowy",
    "L2": "lewy palec wskazujący", "R2": "prawy palec wskazujący", "R3": "prawy palec środkowy",
    "R4": "prawy palec serdeczny", "R5": "prawy mały palec", "T": "kciuk",
}
HOME = {"L5": "a", "L4": "s", "L3": "d", "L2": "f", "R2": "j", "R3": "k", "R4": "l", "R5": ";"}
KEY_NAMES = {"RA": "na prawym Alcie (AltGr)", "LS": "na lewym Shifcie", "RS": "na prawym Shifcie",
             "Sp": "na spacji"}
# The same words for the English pages: the exercise texts stay Polish (they are what is learnt),
# but a reader of the English interface is told in English which finger types a key.
FINGER_NAMES_EN = {
    "L5": "left little finger", "L4": "left ring finger", "L3": "left middle finger",
    "L2": "left index finger", "R2": "right index finger", "R3": "right middle finger",
    "R4": "right ring finger", "R5": "right little finger", "T": "thumb",
}
KEY_NAMES_EN = {"RA": "on the right Alt (AltGr)", "LS": "on the left Shift", "RS": "on the right Shift",
                "Sp": "on the space bar"}
LISTS = [os.path.join(ROOT, "tools", "dictionary", n)
         for n in ("lemmas.txt", "small_words.txt", "reviewed_words.txt")]

# (title, new keys, sentences or None for dictionary words). The space is taught with the first keys.
PLAN = [
    ("palce wskazujące: f i j", "fj ", None),
    ("palce środkowe: d i k", "dk", None),
    ("małe palce: a i średnik", "a;", None),
    ("palce serdeczne: s i l", "sl", None),
    ("e oraz i", "ei", None),
    ("r oraz u", "ru", None),
    ("g oraz h", "gh", None),
    ("t oraz y", "ty", None),
    ("w oraz o", "wo", None),
    ("n oraz m", "nm", None),
    ("c oraz przecinek", "c,", None),
    ("p oraz kropka", "p.", None),
    ("z oraz x", "zx", None),
    ("b oraz v", "bv", None),
    ("q oraz łącznik", "q-", [
        "qqq aqa qaq qa aq qqa aqq qaqa aqaq",
        "q to rzadka litera; w polskich wyrazach jej nie ma.",
        "q spotkasz w obcych wyrazach, takich jak quiz.",
        "niebiesko-zielony, czerwono-zielony, szaro-niebieski",
        "polsko-niemiecki, polsko-czeski, polsko-angielski",
        "kilka ulic dalej - przy parku - stoi nasz dom.",
        "to nie jest trudne - wystarczy trening.",
        "mama, tata, brat i ja - to nasza rodzina.",
        "w sklepie - jak zwykle - kupimy chleb i mleko.",
        "ten zielono-niebieski kolor to kolor morza.",
        "wysoko nad lasem - pod chmurami - leci ptak.",
        "w zimie - gdy jest zimno - nosimy czapki i szaliki.",
        "czerwono-zielona flaga wisi nad drzwiami.",
    ]),
    ("polskie litery: ą oraz ę", "ąę", None),
    ("polskie litery: ó oraz ł", "ół", None),
    ("polskie litery: ś oraz ć", "ść", None),
    ("polskie litery: ż, ź oraz ń", "żźń", None),
    ("wielkie litery prawej ręki (lewy Shift)", "HJKLNMUIOPY", None),
    ("wielkie litery lewej ręki (prawy Shift)", "ASDFGQWERTZXCVB", None),
    ("wielkie polskie litery", "ĄĘÓŁŚĆŻŹŃ", None),
    ("cyfry 4, 5, 6 i 7", "4567", [
        "Mam 4 koty, 5 kur i 6 kaczek.",
        "Babcia ma 76 lat, a dziadek 77.",
        "Do szkoły idę 45 minut, a wracam 47.",
        "Pociąg odjeżdża o 6.45, a wraca o 7.54.",
        "Na półce stoją 74 książki i 56 zeszytów.",
        "Kupiłem 4 bułki, 6 jajek i 5 jabłek.",
        "Otwórz książkę na stronie 64 i zrób zadanie 57.",
        "W tej szkole uczy się 654 uczniów.",
        "Mieszkamy w domu numer 45, na piętrze 4.",
        "Autobus numer 747 jedzie 46 minut.",
    ]),
    ("cyfry 3, 8, 2 i 9", "3829", [
        "W roku jest 365 dni i 52 tygodnie.",
        "Autobus numer 238 staje na 9 przystankach.",
        "Mój dom ma numer 29, a dom babci 83.",
        "Bilet kosztuje 3 złote i 75 groszy.",
        "Mama kupiła 2 kilo mąki i 8 jajek.",
        "Moja siostra ma 9 lat, a brat 23.",
        "W naszej klasie jest 28 uczniów i 32 ławki.",
        "Lekcja trwa 45 minut, a przerwa 5 lub 25.",
        "Na mapie droga ma 389 kilometrów.",
        "Z 98 drzew w sadzie aż 76 to jabłonie.",
    ]),
    ("cyfry 1 i 0", "10", [
        "Wakacje trwają od 1 lipca do 31 sierpnia.",
        "Pociąg przyjedzie o 10.15 na peron 1.",
        "Pokój numer 101 jest na pierwszym piętrze.",
        "Ten tekst ma 100 słów i 610 liter.",
        "Do mety zostało 150 metrów.",
        "Rok 2000 zaczął nowe tysiąclecie.",
        "Ania ma 10 lat, a Olek 11.",
        "Kilogram jabłek kosztuje 4 złote i 10 groszy.",
        "Na koncert przyszło 1200 osób.",
        "Tydzień ma 7 dni, doba 24 godziny, a godzina 60 minut.",
    ]),
    ("pytajnik i wykrzyknik", "?!", [
        "Czy masz dziś czas? Tak! Chodźmy na spacer.",
        "Kto zjadł ostatnie ciastko? Nie ja!",
        "Jaki piękny dzień! Czy pójdziemy nad rzekę?",
        "Gdzie jest mój klucz? Leży na stole!",
        "Uwaga, schody! Idź powoli.",
        "Ile kosztuje ten zeszyt? Tylko 3 złote.",
        "Dlaczego pada deszcz? Bo chmury są ciężkie.",
        "Brawo! Udało ci się bez błędu!",
        "Kiedy wrócisz do domu? O szóstej.",
        "Co to za ptak? To sikorka!",
    ]),
    ("dwukropek i cudzysłów", ":\"", [
        "Mama powiedziała: \"Wróć przed zmrokiem.\"",
        "Na liście zakupów było: chleb, masło, ser i mleko.",
        "Na drzwiach wisiała kartka \"Zamknięte\".",
        "Pociąg odjeżdża o 7:45 z peronu 2.",
        "Zapamiętaj: ręce na środkowym rzędzie!",
        "Ola zapytała: \"Czy mogę wejść?\"",
        "Wynik meczu: 3:1 dla naszej drużyny.",
        "Nasz pies ma na imię \"Kruszek\".",
        "Dziadek mówi: \"Kto rano wstaje, temu Pan Bóg daje.\"",
        "Plan dnia: lekcje, obiad, spacer i czytanie.",
    ]),
    ("nawiasy", "()", [
        "Lekcja (krótka i prosta) trwa 10 minut.",
        "Kot (bury i leniwy) śpi na piecu.",
        "Zadanie 5 (na stronie 41) jest trudne.",
        "Mój brat (ten starszy) gra na gitarze.",
        "Weź ze sobą parasol (zapowiadają deszcz).",
        "Kasia (moja kuzynka) mieszka w Gdańsku.",
        "Cena biletu (ze zniżką) to 2 złote.",
        "Wróciliśmy późno (o 22:30) i od razu zasnęliśmy.",
        "Drzewo (stary dąb) rośnie tu od 200 lat.",
        "Czytaj uważnie (i powoli) każde zdanie.",
    ]),
    ("całe zdania: w parku", "", [
        "W sobotę rano poszliśmy z dziadkiem do parku.",
        "Nad stawem pływały kaczki i dwa białe łabędzie.",
        "Dziadek wyjął z kieszeni bułkę i dał mi kawałek.",
        "Rzucałem okruchy, a kaczki szybko podpływały.",
        "Potem usiedliśmy na ławce pod starym kasztanem.",
        "Wiewiórka zbiegła z pnia i spojrzała na nas.",
        "Dziadek powiedział, że co roku zbiera tu kasztany.",
        "Wracaliśmy wolno, bo słońce grzało przyjemnie.",
        "W domu czekała na nas babcia z gorącą zupą.",
        "Był to jeden z najlepszych dni tej jesieni.",
    ]),
    ("całe zdania: list do przyjaciela", "", [
        "Drogi Tomku!",
        "Dziękuję Ci za list i za zdjęcia znad morza.",
        "U nas wszystko dobrze, choć w szkole dużo nauki.",
        "W piątek mieliśmy klasówkę z matematyki.",
        "Dostałem piątkę, więc tata zabrał mnie do kina.",
        "Film był o wyprawie w góry i bardzo mi się podobał.",
        "Nasz pies nauczył się podawać łapę.",
        "Na wiosnę chcemy pojechać do Ciebie na kilka dni.",
        "Napisz, czy znalazłeś już nową drużynę piłkarską.",
        "Pozdrawiam Cię serdecznie, Twój przyjaciel Marek.",
    ]),
    ("całe zdania: przepis na naleśniki", "", [
        "Do miski wsyp 1 szklankę mąki i szczyptę soli.",
        "Wbij 2 jajka i dolej 1 szklankę mleka.",
        "Wszystko wymieszaj, aż ciasto będzie gładkie.",
        "Dodaj pół szklanki wody i 2 łyżki oleju.",
        "Rozgrzej patelnię (nie za mocno) i wlej trochę ciasta.",
        "Smaż naleśnik z jednej strony przez 1 minutę.",
        "Przewróć go łopatką i smaż jeszcze chwilę.",
        "Gotowe naleśniki układaj jeden na drugim.",
        "Posmaruj je dżemem, zwiń i podawaj na ciepło.",
        "Smacznego! Z tej porcji wyjdzie 8 naleśników.",
    ]),
    ("całe zdania: wszystkie klawisze", "", [
        "Pchnąć w tę łódź jeża lub ośm skrzyń fig.",
        "Zażółć gęślą jaźń, a potem odpocznij chwilę.",
        "Źrebię biegło przez łąkę, a żuraw stał w wodzie.",
        "Dziś (w środę) piszemy dyktando: 15 zdań!",
        "Czy wiesz, ile waży słoń? Około 5000 kilogramów.",
        "Na tablicy napisano: \"Ćwiczenie czyni mistrza\".",
        "Ósma lekcja zaczyna się o 14:20, a kończy o 15:05.",
        "Łukasz, Ewa i Żaneta grają w piłkę na boisku.",
        "Śnieg padał całą noc, więc rano lepiliśmy bałwana.",
        "Kto pisze bez patrzenia na klawiaturę, ten pisze szybciej.",
    ]),
]


# The English titles of the lessons, in the order of PLAN.
TITLES_EN = [
    "index fingers: f and j", "middle fingers: d and k", "little fingers: a and semicolon",
    "ring fingers: s and l", "e and i", "r and u", "g and h", "t and y", "w and o", "n and m",
    "c and comma", "p and full stop", "z and x", "b and v", "q and hyphen",
    "Polish letters: ą and ę", "Polish letters: ó and ł", "Polish letters: ś and ć",
    "Polish letters: ż, ź and ń", "capitals of the right hand (left Shift)",
    "capitals of the left hand (right Shift)", "Polish capitals", "digits 4, 5, 6 and 7",
    "digits 3, 8, 2 and 9", "digits 1 and 0", "question mark and exclamation mark",
    "colon and quotation mark", "brackets", "whole sentences: in the park",
    "whole sentences: a letter to a friend", "whole sentences: a pancake recipe",
    "whole sentences: all the keys",
]
assert len(TITLES_EN) == len(PLAN)

# The words of an instruction page, by language.
PAGE_WORDS = {
    "pl": {
        "fingers": FINGER_NAMES, "keys": KEY_NAMES, "right thumb": "prawy kciuk", "left thumb": "lewy kciuk",
        "labels": {" ": "spacja", ";": "; (średnik)", ",": ", (przecinek)", ".": ". (kropka)",
                   "-": "- (łącznik)", "?": "? (pytajnik)", "!": "! (wykrzyknik)", ":": ": (dwukropek)",
                   "\"": "\" (cudzysłów)", "(": "( (nawias)", ")": ") (nawias)"},
        "lesson": "Lekcja", "key": "Klawisz", "finger": "Palec",
        "return": "Wracaj palcem do rzędu środkowego po każdym naciśnięciu. Nie patrz na klawiaturę.",
        "all known": ("Wszystkie klawisze już znasz. Przepisz całe zdania równym tempem, bez patrzenia "
                      "na klawiaturę. Wielkie litery pisz z klawiszem Shift drugiej ręki."),
        "shift": "Shift naciskaj małym palcem drugiej ręki niż ta, która pisze literę.",
    },
    "en": {
        "fingers": FINGER_NAMES_EN, "keys": KEY_NAMES_EN, "right thumb": "right thumb",
        "left thumb": "left thumb",
        "labels": {" ": "space", ";": "; (semicolon)", ",": ", (comma)", ".": ". (full stop)",
                   "-": "- (hyphen)", "?": "? (question mark)", "!": "! (exclamation mark)",
                   ":": ": (colon)", "\"": "\" (quotation mark)", "(": "( (opening bracket)",
                   ")": ") (closing bracket)"},
        "lesson": "Lesson", "key": "Key", "finger": "Finger",
        "return": "Return your finger to the home row after each keystroke. Do not look at the keyboard.",
        "all known": ("You know all the keys now. Copy the whole sentences at an even pace, without looking "
                      "at the keyboard. Type capitals with the Shift key of the other hand."),
        "shift": "Press Shift with the little finger of the hand that does not type the letter.",
    },
}


def geometry_sections():
    """The keyboard description's sections: "base" and "layout <id>", each its lines split."""
    sections = {}
    lines = None
    for line in open(GEOMETRY, encoding="utf-8").read().split("\n"):
        parts = line.split()
        if not parts or line.startswith("#"):
            continue
        if parts == ["base"] or (len(parts) == 2 and parts[0] == "layout"):
            lines = sections.setdefault(" ".join(parts), [])
        else:
            lines.append(parts)
    return sections


def layout():
    """Finger of every key name, from the base geometry of the keyboard description."""
    sections = geometry_sections()
    finger = {}
    for parts in sections["base"]:
        if len(parts) >= 3 and len(parts[0]) == 2 and parts[0] != "--":
            finger.setdefault(parts[0], parts[2])
    for parts in sections["layout pl_prog"]:
        if len(parts) == 4 and parts[0] == "chord":
            finger[parts[1]] = "+".join([parts[2], parts[3]])
    chars = {}
    for line in open(CHAR_FILE, encoding="utf-8").read().split("\n"):
        if len(line) in (4, 7):
            chars[line[0]] = [line[2:4]] + ([line[5:7]] if len(line) == 7 else [])
    return finger, chars


FINGER, CHARS = layout()


def key_fingers(ch):
    """The (key, finger) pairs that type a character, chords opened into their keys."""
    out = []
    for key in CHARS[ch]:
        if "+" in FINGER[key]:
            out.extend((k, FINGER[k]) for k in FINGER[key].split("+"))
        else:
            out.append((key, FINGER[key]))
    return out


def main_finger(ch):
    return key_fingers(ch)[0][1]


def drill_lines(new):
    """Two lines of groups on the new keys, each anchored on its finger's home key."""
    groups = []
    for ch in new:
        if ch == " ":
            continue
        home = HOME.get(main_finger(ch), "f")
        if ch.isupper() or ch in "?!:\"()":
            base = ch.lower() if ch.isalpha() else home
            groups += [ch + base, base + ch, ch + ch]
        elif ch == home:
            groups += [ch * 3, ch * 2]
        else:
            groups += [home + ch + home, ch * 3, home + ch]
    lines = []
    for shift in range(2):
        line = []
        for i in range(len(groups) * 4):
            line.append(groups[(i * 3 + shift) % len(groups)])
            if len(" ".join(line)) > LINE - 6:
                break
        lines.append(" ".join(line))
    return lines


def wrap(items):
    lines, cur = [], ""
    for w in items:
        if cur and len(cur) + 1 + len(w) > LINE:
            lines.append(cur)
            cur = w
        else:
            cur = cur + " " + w if cur else w
    if cur:
        lines.append(cur)
    return lines


RIGHT_HAND = set("hjklnmuiopyHJKLNMUIOPY")


def listed_words():
    out = set()
    for name in LISTS:
        for line in open(name, encoding="utf-8"):
            out.update(line.split("#", 1)[0].split())
    return out


def plain(word, listed):
    """Base forms from our lists, and derived forms that read naturally in a drill (no vocatives
    in -o, no imperatives such as "martwmy")."""
    if word in listed:
        return True
    return not word.endswith("o") and not re.search(r"[^aąeęioóuy]my$", word)


def word_lines(words, taught, new, rng):
    lower_taught = {c for c in taught if c.islower() or not c.isalpha()}
    listed = listed_words()
    pool = [w for w in words if set(w) <= lower_taught and len(w) <= 11 and plain(w, listed)]
    # base forms first, each group in its own random order
    pool = sorted(pool, key=lambda w: (w not in listed, rng.random()))
    caps = {c for c in new if c.isupper()}
    if caps:
        # capitals: words that begin with one of the new capitals, the rest in lower case
        lead = [w[0].upper() + w[1:] for w in pool if w[0].upper() in caps]
        rest = [w for w in pool if w[0].upper() not in caps]
    else:
        lead = [w for w in pool if set(w) & set(new)]
        rest = [w for w in pool if not set(w) & set(new)]
    # base forms lead, then the inflected ones; shuffle within the first stretch so a lesson
    # mixes the two
    lead = lead[: max(60, len(lead) // 3)] if len(lead) > 60 else lead
    rng.shuffle(lead)
    if len(lead) < 6:
        # too few real words on these keys: letter groups fill the lesson
        letters = sorted(c for c in set(new) | lower_taught if c.isalpha())
        groups = ["".join(rng.choice(letters)
                          for _ in range(rng.choice([2, 3, 4]))) for _ in range(200)]
        lead = lead + groups
    chosen, size, i, r = [], 0, 0, 0
    while size < WORD_CHARS:
        # two words with a new key, then one of the earlier ones
        if rest and len(chosen) % 3 == 2:
            w = rest[r % len(rest)]
            r += 1
        else:
            w = lead[i % len(lead)]
            i += 1
        # once taught, a comma follows a word now and then and a full stop ends each line
        if "," in taught and len(chosen) % 5 == 4:
            w += ","
        chosen.append(w)
        size += len(w) + 1
    lines = wrap(chosen)
    if "." in taught:
        lines = [line.rstrip(",") + "." for line in lines]
    return lines


def sentence_lines(sentences):
    out = []
    for s in sentences:
        out.extend(wrap(s.split()))
    return out


def describe(ch, lang="pl"):
    words = PAGE_WORDS[lang]
    label = words["labels"].get(ch, ch)
    parts = []
    for key, finger in key_fingers(ch):
        name = words["fingers"].get(finger, finger)
        if finger == "T" and key != "Sp":
            name = words["right thumb"] if key.startswith("R") else words["left thumb"]
        if key in words["keys"]:
            parts.append(f"{name} {words['keys'][key]}")
        else:
            parts.append(name)
    return label, " + ".join(parts)


def page(n, title, new, lang="pl"):
    words = PAGE_WORDS[lang]
    rows = "".join(
        f"<tr><td><kbd>{html.escape(label)}</kbd></td><td>{html.escape(how)}</td></tr>\n"
        for label, how in (describe(c, lang) for c in new))
    if new:
        body = (f'<table class="grid">\n<tr><th>{words["key"]}</th><th>{words["finger"]}</th></tr>\n{rows}</table>\n'
                f"<p>{words['return']}</p>")
    else:
        body = f"<p>{words['all known']}</p>"
    if any(c.isupper() for c in new):
        body += f"<p>{words['shift']}</p>"
    css = "../help.css" if lang == "pl" else "../../help.css"
    return f"""<!DOCTYPE html>
<html lang="{lang}">
<head>
<meta charset="utf-8">
<title>{words["lesson"]} {n}</title>
<link rel="stylesheet" type="text/css" href="{css}">
</head>
<body>
<h2>{words["lesson"]} {n}: {html.escape(title)}</h2>
{body}
</body>
</html>
"""


def main():
    words = open(WORDS, encoding="utf-8").read().split()
    os.makedirs(PAGES, exist_ok=True)
    os.makedirs(PAGES_EN, exist_ok=True)
    taught = ""
    for n, ((title, new, sentences), title_en) in enumerate(zip(PLAN, TITLES_EN), 1):
        taught += new
        rng = random.Random(n)
        lines = drill_lines(new) if new else []
        lines += sentence_lines(sentences) if sentences else word_lines(words, taught, new, rng)
        text = [f"#title=Lekcja {n}: {title}", f"#title_en=Lesson {n}: {title_en}",
                f"#inst=help\\lessons\\l_{n:02d}.htm",
                "# Ćwiczenie standardowe: przepisz każdy wiersz równym tempem."] + lines
        with open(os.path.join(LESSONS, f"l_{n:02d}.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(text) + "\n")
        with open(os.path.join(PAGES, f"l_{n:02d}.htm"), "w", encoding="utf-8") as f:
            f.write(page(n, title, new))
        with open(os.path.join(PAGES_EN, f"l_{n:02d}.htm"), "w", encoding="utf-8") as f:
            f.write(page(n, title_en, new, "en"))
    print(f"{len(PLAN)} lessons written")


if __name__ == "__main__":
    if sys.argv[1:] == ["--check"]:
        import check_output
        # The generator's own output folders and the names it owns in them.
        OWNED = {"LESSONS": ["l_*.txt"], "PAGES": ["l_*.htm"], "PAGES_EN": ["l_*.htm"]}
        sys.exit(check_output.check(sys.modules[__name__], OWNED, main))
    main()

#!/usr/bin/env python3
"""Writes the finger drills (data/courses/fingers/ph_NN.txt) and their instruction pages
(data/help/fingers/ph_NN.htm): one drill per finger (thumbs only press the space bar) and one per
hand. A drill uses only the keys its finger or hand presses on the Polish programmer's layout, as
the keyboard description assigns them; a hand's drill is mostly dictionary words made of that
hand's letters, a finger's drill letter groups and the few real words its keys spell.
"""
import html
import os
import random
import sys

import make_lessons as lessons

DRILLS = os.path.join(lessons.ROOT, "data", "courses", "fingers")
PAGES = os.path.join(lessons.ROOT, "data", "help", "fingers")
PAGES_EN = os.path.join(lessons.ROOT, "data", "help", "en", "fingers")
FINGERS = ["L5", "L4", "L3", "L2", "R2", "R3", "R4", "R5"]
DRILL_CHARS = 400
INSTRUMENTAL = {
    "L5": "lewym małym palcem", "L4": "lewym palcem serdecznym", "L3": "lewym palcem środkowym",
    "L2": "lewym palcem wskazującym", "R2": "prawym palcem wskazującym",
    "R3": "prawym palcem środkowym", "R4": "prawym palcem serdecznym", "R5": "prawym małym palcem",
}
# The words of a page by language; the drills themselves are Polish text in every language.
PAGE_WORDS = {
    "pl": {"fingers": lessons.FINGER_NAMES, "finger": "Palec", "keys": "Klawisze",
           "return": "Nie patrz na klawiaturę; po każdym naciśnięciu wracaj do rzędu środkowego.",
           "css": "../help.css"},
    "en": {"fingers": lessons.FINGER_NAMES_EN, "finger": "Finger", "keys": "Keys",
           "return": "Do not look at the keyboard; after each keystroke return to the home row.",
           "css": "../../help.css"},
}
HANDS = (("L", "Lewa ręka", "Piszesz tylko lewą ręką: wyrazy z liter jej klawiszy.",
          "Left hand", "You type with your left hand only: words made of the letters of its keys."),
         ("R", "Prawa ręka", "Piszesz tylko prawą ręką: wyrazy z liter jej klawiszy; "
                             "polskie litery z prawym Altem (AltGr) pod prawym kciukiem.",
          "Right hand", "You type with your right hand only: words made of the letters of its keys; "
                        "Polish letters with the right Alt (AltGr) under your right thumb."))
END_OF_LINE = "\u00b6"


def keys_of(ch):
    return lessons.key_fingers(ch)


def side(key, finger):
    """The hand of a key: its finger's, or for a thumb key the side of the space bar it lies on."""
    if finger[0] in "LR":
        return finger[0]
    return {"LA": "L", "RA": "R"}.get(key, "")


def finger_chars():
    out = {f: [] for f in FINGERS}
    for ch in lessons.CHARS:
        kf = keys_of(ch)
        # letters, digits and the punctuation of the lessons; not the rarely typed symbols
        if (ch.isalnum() or ch in ",.;-") and len(kf) == 1 and kf[0][1] in out:
            out[kf[0][1]].append(ch)
    return out


def hand_chars(hand):
    """Characters whose every key (modifiers included) belongs to the hand; the space is shared."""
    out = []
    for ch in lessons.CHARS:
        if ch in (" ", END_OF_LINE):
            continue
        if all(side(k, f) == hand for k, f in keys_of(ch)):
            out.append(ch)
    return out


def groups(chars, rng, n):
    letters = [c for c in chars if c.isalpha()]
    if len(letters) < 2:
        letters = chars
    return ["".join(rng.choice(letters if rng.random() < 0.8 else chars) for _ in range(rng.choice([2, 3, 4])))
            for _ in range(n)]


def finger_text(finger, chars, words, rng):
    home = lessons.HOME[finger]
    anchored = [home + c + home for c in chars if c != home] or [home * 3]
    lines = lessons.wrap((anchored * 12)[:24])
    real = [w for w in words if set(w) <= set(chars)]
    items, size = [], 0
    while size < DRILL_CHARS:
        w = real[len(items) % len(real)] if real and len(items) % 4 == 0 else groups(chars, rng, 1)[0]
        items.append(w)
        size += len(w) + 1
    return lines + lessons.wrap(items)


def hand_text(chars, words, rng):
    letters = [c for c in chars if c.isalpha() and c.islower()]
    listed = lessons.listed_words()
    real = [w for w in words if set(w) <= set(letters) and len(w) >= 3 and lessons.plain(w, listed)]
    # base forms from our lists first, then inflected ones
    real.sort(key=lambda w: (w not in listed, rng.random()))
    real = real[:80]
    rng.shuffle(real)
    lines = lessons.wrap(groups(letters, rng, 14))
    items, size = [], 0
    for w in real:
        if size >= DRILL_CHARS + 100:
            break
        items.append(w)
        size += len(w) + 1
    return lines + lessons.wrap(items)


def page(title, chars, lead, lang="pl"):
    """The drill's keys; for a hand, one row a finger with the keys it presses."""
    words = PAGE_WORDS[lang]
    shown = [c for c in chars if c.isalnum() and not c.isupper() or c in ",.;-"]
    by_finger = {}
    for c in shown:
        by_finger.setdefault(words["fingers"][lessons.main_finger(c)], []).append(c)
    rows = ""
    if len(by_finger) > 1:
        rows = "".join(f"<tr><td>{html.escape(f)}</td><td><kbd>{html.escape(' '.join(cs))}</kbd></td></tr>\n"
                       for f, cs in by_finger.items())
    table = (f'<table class="grid">\n<tr><th>{words["finger"]}</th><th>{words["keys"]}</th></tr>\n{rows}</table>'
             if rows else "")
    return f"""<!DOCTYPE html>
<html lang="{lang}">
<head>
<meta charset="utf-8">
<title>{html.escape(title)}</title>
<link rel="stylesheet" type="text/css" href="{words["css"]}">
</head>
<body>
<h2>{html.escape(title)}</h2>
<p>{html.escape(lead)} {words["return"]}</p>
{table}
</body>
</html>
"""


def main():
    words = open(lessons.WORDS, encoding="utf-8").read().split()
    os.makedirs(PAGES, exist_ok=True)
    os.makedirs(PAGES_EN, exist_ok=True)
    drills = []
    per_finger = finger_chars()
    for f in FINGERS:
        title = lessons.FINGER_NAMES[f].capitalize()
        title_en = lessons.FINGER_NAMES_EN[f].capitalize()
        keys = " ".join(per_finger[f])
        lead = f"Piszesz tylko {INSTRUMENTAL[f]}. Jego klawisze: {keys}."
        lead_en = f"You type with your {lessons.FINGER_NAMES_EN[f]} only. Its keys: {keys}."
        drills.append((title, title_en, per_finger[f], lead, lead_en,
                       finger_text(f, per_finger[f], words, random.Random(f))))
    for hand, title, lead, title_en, lead_en in HANDS:
        chars = hand_chars(hand)
        letters = [c for c in chars if c.isalpha() and c.islower()]
        drills.append((title, title_en, letters, lead, lead_en, hand_text(chars, words, random.Random(hand))))
    for n, (title, title_en, chars, lead, lead_en, lines) in enumerate(drills, 1):
        text = [f"#title={title}", f"#title_en={title_en}", f"#inst=help\\fingers\\ph_{n:02d}.htm",
                "# Ćwiczenie palców: tylko klawisze jednego palca albo jednej ręki."] + lines
        with open(os.path.join(DRILLS, f"ph_{n:02d}.txt"), "w", encoding="utf-8") as fl:
            fl.write("\n".join(text) + "\n")
        with open(os.path.join(PAGES, f"ph_{n:02d}.htm"), "w", encoding="utf-8") as fl:
            fl.write(page(title, chars, lead))
        with open(os.path.join(PAGES_EN, f"ph_{n:02d}.htm"), "w", encoding="utf-8") as fl:
            fl.write(page(title_en, chars, lead_en, "en"))
    print(f"{len(drills)} drills written")


if __name__ == "__main__":
    if sys.argv[1:] == ["--check"]:
        import check_output
        # The generator's own output folders and the names it owns in them.
        OWNED = {"DRILLS": ["ph_*.txt"], "PAGES": ["ph_*.htm"], "PAGES_EN": ["ph_*.htm"]}
        sys.exit(check_output.check(sys.modules[__name__], OWNED, main))
    main()

#!/usr/bin/env python3
"""Builds the word generator's dictionary (data/archives/ty/words.txt) from our own lists.

Sources, all in this folder:
  lemmas.txt          common Polish base forms, written for this program
  small_words.txt     adverbs, numerals, pronouns: taken as they are
  reviewed_words.txt  the earlier hand-made list, read by a Polish reader
  blocklist.txt       stems never taken (vulgar, offensive, rude)
  rejects.txt         single words never taken (non-words found in earlier lists, abbreviations)

Every lemma is expanded to candidate inflected forms by the regular Polish endings of its class
(noun, adjective, verb by its ending); a candidate is kept only when Debian's Polish word list
(package wpolish, /usr/share/dict/polish) holds it exactly, in lower case, and the Polish hunspell
dictionary (package hunspell-pl) gives the lemma as one of its stems. So every word shipped is a
real form of one of our lemmas, and the build is reproducible: the same sources and word lists
give the same file.

  build_words.py            write data/archives/ty/words.txt
  build_words.py --check    exit 1 when the shipped file differs from a fresh build, or holds a
                            word that is not in the word list
"""
import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUTPUT = os.path.join(ROOT, "data", "archives", "ty", "words.txt")
WORD_LIST = "/usr/share/dict/polish"
HUNSPELL = ["hunspell", "-d", "pl_PL", "-s", "-i", "utf-8"]

LETTERS = set("aąbcćdeęfghijklłmnńoóprsśtuwyzźż")
MIN_LEN, MAX_LEN = 2, 14
MIN_DERIVED = 4
VOWELS = set("aąeęioóuy")

# Consonant alternations before the locative/dative "-e" (ręka -> ręce, woda -> wodzie).
SOFTEN = [
    ("st", "ście"), ("sł", "śle"), ("zd", "ździe"), ("sn", "śnie"), ("zn", "źnie"),
    ("ch", "sze"), ("k", "ce"), ("g", "dze"), ("r", "rze"), ("ł", "le"), ("t", "cie"),
    ("d", "dzie"), ("s", "sie"), ("z", "zie"), ("n", "nie"), ("m", "mie"), ("w", "wie"),
    ("b", "bie"), ("p", "pie"), ("f", "fie"),
]
# Soft final consonants written with an accent at a word's end and with "i" before a vowel.
SOFT_END = {"ń": "ni", "ś": "si", "ć": "ci", "ź": "zi", "ł": "ł"}

NOUN_CASES = ["a", "u", "owi", "em", "y", "i", "ów", "om", "ami", "ach", "e", "owie", "ie"]
FEM_CASES = ["y", "i", "ę", "ą", "o", "om", "ami", "ach", "", "ie", "ek", "eczka", "ce"]
NEUT_CASES = ["a", "u", "em", "om", "ami", "ach", "", "ie", "ach"]
ADJ_Y = ["y", "a", "e", "ego", "emu", "ym", "ą", "ej", "ych", "ymi", "i", "o"]
ADJ_I = ["i", "a", "ie", "iego", "iemu", "im", "ą", "iej", "ich", "imi", "o"]
PRESENT_AM = ["am", "asz", "a", "amy", "acie", "ają", "aj", "ajcie", "ając", "ajmy"]
PAST = ["ł", "ła", "ło", "li", "ły", "łem", "łam", "łeś", "łaś", "liśmy", "łyśmy", "liście", "łby",
        "łaby", "liby", "ny", "na", "ne", "nie"]
OWAC = ["uję", "ujesz", "uje", "ujemy", "ujecie", "ują", "uj", "ujcie", "ujmy", "ując", "ujący",
        "ująca", "ujące", "ował", "owała", "owało", "owali", "owały", "owany", "owana", "owane",
        "owani", "owanie", "owałem", "owałam"]
IC = ["ę", "isz", "i", "imy", "icie", "ią", "ił", "iła", "iło", "ili", "iły", "iłem", "iłam", "ij",
      "ijcie", "iąc", "ony", "ona", "one", "eni", "enie", "ąc", "", "cie", "my"]
YC = ["ę", "ysz", "y", "ymy", "ycie", "ą", "ył", "yła", "yło", "yli", "yły", "yłem", "yłam", "ąc",
      "ony", "ona", "one", "eni", "enie", "", "cie", "my"]
EC = ["ę", "isz", "i", "imy", "icie", "ą", "iał", "iała", "iało", "ieli", "iały", "iałem", "iałam",
      "em", "esz", "e", "emy", "ecie", "eją", "ał", "ała", "ało", "eli", "ały", "ąc", "iąc", "ej",
      "any", "ana", "iany", "iana", "iane", "enie", "ienie"]
NAC = ["nę", "niesz", "nie", "niemy", "niecie", "ną", "nął", "nęła", "nęło", "nęli", "nęły",
       "nęłam", "nąłem", "nij", "nijcie", "nięty", "nięta", "nięte", "nięcie"]


def read_words(name):
    words = []
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0]
            words.extend(line.split())
    return words


def noun_stems(word):
    """Stems of a masculine noun: itself, without a mobile e, with ó -> o, soft end spelled out."""
    stems = {word}
    if word[-1] in SOFT_END:
        stems.add(word[:-1] + SOFT_END[word[-1]])
    for end, repl in (("ek", "k"), ("ec", "c"), ("eń", "ni"), ("ej", "j"), ("ieć", "ci")):
        if word.endswith(end) and len(word) > len(end) + 1:
            stems.add(word[: -len(end)] + repl)
    i = word.rfind("ó")
    if i >= 0 and i >= len(word) - 3:
        for s in list(stems):
            j = s.rfind("ó")
            if j >= 0:
                stems.add(s[:j] + "o" + s[j + 1:])
    return stems


def soften(stem):
    for end, repl in SOFTEN:
        if stem.endswith(end):
            return stem[: -len(end)] + repl
    return None


def genitive_plural(stem):
    """Fem./neuter genitive plural: the bare stem, with ó for o, or with a mobile e inserted."""
    out = {stem}
    if len(stem) >= 2 and stem[-1] not in VOWELS and stem[-2] not in VOWELS:
        out.add(stem[:-1] + "e" + stem[-1])
        out.add(stem[:-1] + "ie" + stem[-1])
    j = stem.rfind("o")
    if j >= len(stem) - 3 and j >= 0:
        out.add(stem[:j] + "ó" + stem[j + 1:])
    if stem.endswith("ni"):
        out.add(stem[:-2] + "ń")
    if stem.endswith("ci"):
        out.add(stem[:-2] + "ć")
    if stem.endswith("si"):
        out.add(stem[:-2] + "ś")
    if stem.endswith("zi"):
        out.add(stem[:-2] + "ź")
    return out


def candidates(word):
    """Candidate forms of a lemma; most are not words and are dropped by the word list."""
    out = {word}
    if word.endswith("ować"):
        stem = word[:-4]
        out.update(stem + e for e in OWAC)
    elif word.endswith("ać"):
        stem = word[:-1]
        out.update(word[:-2] + e for e in PRESENT_AM)
        out.update(stem + e for e in PAST)
        out.update(word[:-2] + "ę" + e for e in ("", ))
        out.update(word[:-2] + e for e in ("ę", "esz", "e", "emy", "ecie", "ą"))
        out.update(stem + "nie" for _ in (0,))
    elif word.endswith("nąć"):
        out.update(word[:-3] + e for e in NAC)
    elif word.endswith("ić"):
        stem = word[:-2]
        out.update(stem + e for e in IC)
    elif word.endswith("yć"):
        stem = word[:-2]
        out.update(stem + e for e in YC)
    elif word.endswith("eć"):
        stem = word[:-2]
        out.update(stem + e for e in EC)
    elif word.endswith("ć"):
        pass  # irregular (iść, jeść, nieść): the lemma file lists the forms it wants
    elif word.endswith("y") and len(word) > 3:
        stem = word[:-1]
        out.update(stem + e for e in ADJ_Y)
        for pre in ("naj",):
            out.update(pre + stem + e for e in ("szy", "sza", "sze"))
        out.update(stem + e for e in ("szy", "sza", "sze", "szego", "szych", "iej"))
    elif word.endswith("i") and len(word) > 3 and word[-2] in "kgln":
        stem = word[:-1]
        out.update(stem + e for e in ADJ_I)
    elif word.endswith("a"):
        stem = word[:-1]
        out.update(stem + e for e in FEM_CASES)
        soft = soften(stem)
        if soft:
            out.add(soft)
        out.update(genitive_plural(stem))
    elif word.endswith("o") or word.endswith("e") or word.endswith("ę"):
        stem = word[:-1]
        out.update(stem + e for e in NEUT_CASES)
        soft = soften(stem)
        if soft:
            out.add(soft)
        out.update(genitive_plural(stem))
        if word.endswith("ie"):  # zdanie -> zdań, zdaniu
            out.update(word[:-2] + e for e in ("ń", "ć", "ś", "niu", "nia", "niem", "nie"))
        if word.endswith("ę"):  # imię -> imienia, cielę -> cielęta
            out.update(stem + e for e in ("enia", "eniu", "ieniem", "iona", "ion", "ęta", "ęcia",
                                          "ęciu", "ąt", "ętami"))
    else:
        for stem in noun_stems(word):
            out.update(stem + e for e in NOUN_CASES)
            soft = soften(stem)
            if soft:
                out.add(soft)
    return out


def blocked(word, prefixes, whole):
    return word in whole or any(word.startswith(p) for p in prefixes)


def build(polish):
    block = read_words("blocklist.txt")
    prefixes = [b for b in block if not b.endswith("$")]
    whole = {b[:-1] for b in block if b.endswith("$")}
    rejects = set(read_words("rejects.txt"))
    listed = set(read_words("lemmas.txt")) | set(read_words("small_words.txt"))
    listed |= set(read_words("reviewed_words.txt"))
    found = set(listed)
    # Only the lemmas are expanded. A derived form is kept when the Polish word list holds it and
    # the Polish spelling dictionary traces it back to the lemma it was made from ("testa" is a
    # word, but of "testo", not of "test"); a short derived form is too often a stray word of
    # another sense, so derived forms have at least four letters.
    derived = {}
    for lemma in read_words("lemmas.txt"):
        if len(lemma) >= 3:
            for w in candidates(lemma):
                if len(w) >= MIN_DERIVED and w not in listed and w in polish:
                    derived.setdefault(w, set()).add(lemma)
    stems = stem_all(sorted(derived))
    found.update(w for w, lemmas in derived.items() if lemmas & stems.get(w, set()))
    words = set()
    for w in found:
        if not (MIN_LEN <= len(w) <= MAX_LEN) or not set(w) <= LETTERS:
            continue
        if w in polish and w not in rejects and not blocked(w, prefixes, whole):
            words.add(w)
    return sorted(words)


def stem_all(words):
    """The stems hunspell's Polish dictionary gives each word (word -> set of lemmas)."""
    try:
        out = subprocess.run(HUNSPELL, input="\n".join(words) + "\n", capture_output=True,
                             text=True, encoding="utf-8", check=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        sys.exit(f"hunspell with the Polish dictionary is needed (hunspell, hunspell-pl): {e}")
    stems = {}
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2:
            stems.setdefault(parts[0], set()).add(parts[1])
    return stems


def load_polish():
    if not os.path.exists(WORD_LIST):
        sys.exit(f"{WORD_LIST} is missing: install the Debian package wpolish (scripts/deps.sh)")
    with open(WORD_LIST, encoding="utf-8") as f:
        return {line.rstrip("\n") for line in f}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="compare the shipped file, write nothing")
    args = parser.parse_args()
    polish = load_polish()
    words = build(polish)
    text = "".join(w + "\n" for w in words)
    if args.check:
        with open(OUTPUT, encoding="utf-8") as f:
            shipped = f.read()
        missing = [w for w in shipped.split("\n") if w and w not in polish]
        for w in missing:
            print(f"not in {WORD_LIST}: {w}")
        if shipped != text:
            print(f"{OUTPUT} differs from a fresh build: run {sys.argv[0]}")
        sys.exit(1 if missing or shipped != text else 0)
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"{len(words)} words written to {OUTPUT}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""What a listener hears of the marks that must be told apart, in one language.

The language's sentence in marks_sentences.tsv holds double quotes, an
apostrophe inside a word, %, §, a hyphen beside a dash, a decimal number and a
counted run.  It is converted at level 4 with every reading option and spoken
by espeak-ng with the language's voice: the phonemes must not switch to English
("(en)").  Then each character of the sentence that is read by name is
converted alone, and no two different characters may be spoken alike: their
names' phonemes (or, for a language without a voice that can tell, the names
themselves) must differ.

    listen_marks.py --udt UDT --espeak ESPEAK --lcid N --locale L --table FILE
"""
import argparse
import os
import subprocess
import sys


def rows_of(path):
    """The table's rows: locale, voice, sentence."""
    rows = {}
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            locale, voice, sentence = line.split("\t", 2)
            rows[locale] = (voice, sentence)
    return rows


def row_for(rows, locale):
    """The row of the locale, or of the locale with its last subtag removed, repeatedly."""
    while True:
        if locale in rows:
            return rows[locale]
        if "_" not in locale:
            return None
        locale = locale.rsplit("_", 1)[0]


def run(command, text=None):
    done = subprocess.run(command, input=text, capture_output=True, text=True, encoding="utf-8")
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}): {done.stderr.strip()}")
    return done.stdout


def phonemes(espeak, voice, text):
    return " ".join(run([espeak, "-v", voice, "-x", "-q", text]).split())


def names_by_character(udt, lcid, sentence):
    """Each character of the sentence that is read by name, with its name, in order."""
    lines = run([udt, "convert", "--lang", str(lcid), "--level", "4", "--positions",
                 "--color", "never", sentence])
    encoded = sentence.encode("utf-8")
    offsets = []
    outputs = []
    for line in lines.splitlines():
        if not line:
            continue
        offset, output = line.split("\t", 1)
        offsets.append(int(offset))
        outputs.append(output.split("\t")[0])
    names = {}
    for i, offset in enumerate(offsets):
        end = offsets[i + 1] if i + 1 < len(offsets) else len(encoded)
        # The character, and any after it that gave no output of its own.
        character = encoded[offset:end].decode("utf-8")[0]
        # The JSON string of the output, which holds no escapes but \" and \\.
        name = outputs[i][1:-1].replace('\\"', '"').replace("\\\\", "\\").strip()
        if name and name != character and character not in names:
            names[character] = name
    return names


def main():
    parser = argparse.ArgumentParser()
    for option in ("--udt", "--espeak", "--lcid", "--locale", "--table"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    if not os.path.isfile(args.espeak):
        print("espeak-ng is not installed (Debian package espeak-ng); test skipped")
        return 0
    row = row_for(rows_of(args.table), args.locale)
    if row is None:
        sys.exit(f"{args.table} has no row for {args.locale}: give its sentence and espeak-ng "
                 "voice, or '-' where no voice can tell")
    voice, sentence = row
    faults = []
    converted = run([args.udt, "convert", "--lang", args.lcid, "--level", "4", "--repeats", "4",
                     "--numbers-in-context", "--code-points", "--color", "never", sentence])
    print(f"{voice}: {converted.strip()}")
    if voice != "-":
        heard = phonemes(args.espeak, voice, converted)
        if "(en)" in heard:
            faults.append(f"espeak-ng -v {voice} switches to English:\n    sentence:  {sentence}\n"
                          f"    converted: {converted.strip()}\n    phonemes:  {heard}")
    names = names_by_character(args.udt, args.lcid, sentence)
    spoken = {c: (phonemes(args.espeak, voice, n) if voice != "-" else n.casefold())
              for c, n in names.items()}
    characters = list(names)
    for i, first in enumerate(characters):
        for second in characters[i + 1:]:
            if spoken[first] == spoken[second]:
                faults.append(f"'{first}' (U+{ord(first):04X}) and '{second}' "
                              f"(U+{ord(second):04X}) are spoken alike: "
                              f"\"{names[first]}\", \"{names[second]}\" [{spoken[first]}]")
    if faults:
        sys.exit(f"{args.locale} ({args.lcid}):\n  " + "\n  ".join(faults))
    return 0


if __name__ == "__main__":
    sys.exit(main())

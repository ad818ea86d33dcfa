"""tools/cldr-import on a small CLDR and UCD of its own, offline: what it writes
for a language, its inheritance, its sub-language rows, the emoji, sequences and
texts of the reading options, the checks of its sources and its report, and the
review checks of the names.

Run as `python3 cldr_import_test.py PATH/TO/tools/cldr_import`.
"""

import contextlib
import io
import json
import os
import stat
import sys
import tempfile
import unicodedata
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # leave no cache beside the importer

IMPORTER = Path(sys.argv.pop(1) if len(sys.argv) > 1 else
                Path(__file__).resolve().parents[2] / "tools" / "cldr_import")


sys.path.insert(0, str(Path(__file__).resolve().parent))
from importer_names import load_importer  # noqa: E402

ci = load_importer(IMPORTER)

# The UCD lines of the characters the fixture uses, from Python's own
# character database, and the surrogate ranges. The Cyrillic and Hebrew
# letters, the dashes, quotes and other marks serve the review checks.
UCD_CODES = [*range(0x80), 0xA0, 0xB7, 0xC4, 0xDF, 0xE4, 0xE9, 0xF6, 0xFC, 0x301, 0x3C0,
             0x430, 0x434, 0x437, 0x43D, 0x456, 0x5D2, 0x5F3, 0x0967,
             0x200D, 0x2010, 0x2011, 0x2013, 0x2019, 0x201C, 0x201E, 0x20E3, 0xFE0F,
             0xFF01, 0xFF21, 0xFF41]


def unicode_data_line(code: int) -> str:
    ch = chr(code)
    name = unicodedata.name(ch, "<control>")
    category = unicodedata.category(ch)
    digit = str(unicodedata.decimal(ch)) if category == "Nd" else ""
    upper = f"{ord(ch.upper()):04X}" if ch.upper() != ch and len(ch.upper()) == 1 else ""
    lower = f"{ord(ch.lower()):04X}" if ch.lower() != ch and len(ch.lower()) == 1 else ""
    fields = [f"{code:04X}", name, category, "0", "L", unicodedata.decomposition(ch),
              digit, digit, digit, "N", "", "", upper, lower, upper]
    return ";".join(fields)


def write_ucd(folder: Path) -> None:
    folder.mkdir(parents=True)
    lines = [unicode_data_line(c) for c in UCD_CODES if c < 0xD800]
    lines += ["D800;<Non Private Use High Surrogate, First>;Cs;0;L;;;;;N;;;;;",
              "DB7F;<Non Private Use High Surrogate, Last>;Cs;0;L;;;;;N;;;;;",
              "DC00;<Low Surrogate, First>;Cs;0;L;;;;;N;;;;;",
              "DFFF;<Low Surrogate, Last>;Cs;0;L;;;;;N;;;;;"]
    lines += [unicode_data_line(c) for c in UCD_CODES if c > 0xDFFF]
    (folder / "UnicodeData.txt").write_text("\n".join(lines) + "\n")
    (folder / "Scripts.txt").write_text(
        "# Scripts-15.0.0.txt\n0041..005A ; Latin\n0061..007A ; Latin\n00C4 ; Latin\n00DF ; Latin\n"
        "00E4 ; Latin\n00E9 ; Latin\n00F6 ; Latin\n00FC ; Latin\n0301 ; Inherited\n03C0 ; Greek\n"
        "0430..045F ; Cyrillic\n05D0..05EA ; Hebrew\n05F3 ; Hebrew\n0967 ; Devanagari\nFF21 ; Latin\n"
        "FF41 ; Latin\n")
    (folder / "ScriptExtensions.txt").write_text("0964 ; Beng Deva\n")
    (folder / "PropList.txt").write_text("0021 ; Sentence_Terminal\n002E ; Sentence_Terminal\n")
    (folder / "PropertyValueAliases.txt").write_text(
        "sc ; Latn ; Latin\nsc ; Grek ; Greek\nsc ; Deva ; Devanagari\nsc ; Beng ; Bengali\n")


def write_json(path: Path, data) -> None:
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, ensure_ascii=False), encoding="utf-8")


def write_cldr(cache: Path) -> None:
    def package(name):
        root = ci.package_dir(cache, name)
        write_json(root / "package.json", {"name": name, "version": ci.CLDR_PACKAGE_VERSION})
        return root

    def tts(names):
        return {cp: {"default": [n], "tts": [n]} for cp, n in names.items()}

    ann = package("cldr-annotations-full") / "annotations"
    # Keys with U+FE0F duplicate others once it is left out; a ZWJ sequence keeps its
    # other units.
    write_json(ann / "en" / "annotations.json", {"annotations": {"annotations": tts(
        {")": "close parenthesis", "!": "exclamation mark", "-": "hyphen-minus", "😀": "grinning face",
         "😀\ufe0f": "grinning face, emoji style", "👍": "thumbs up", "❤\ufe0f\u200d🔥": "heart on fire"})}})
    # de names ")" and "!" itself and "-" nowhere: it falls back to English. The
    # keywords of "!" hold a word that only the review checks read.
    de_names = tts({")": "schließende runde Klammer", "!": "Ausrufezeichen", "👍": "Daumen hoch"})
    de_names["!"]["default"].append("Bang")
    write_json(ann / "de" / "annotations.json", {"annotations": {"annotations": de_names}})
    write_json(ann / "de-AT" / "annotations.json", {"annotations": {"identity": {}}})
    derived = package("cldr-annotations-derived-full") / "annotationsDerived"
    write_json(derived / "en" / "annotations.json", {"annotationsDerived": {"annotations": tts(
        {"👍🏽": "thumbs up: medium skin tone", "1\u20e3": "keycap: 1", "1\ufe0f\u20e3": "keycap one",
         "🇩🇪": "flag: Germany", "🔟": "keycap: 10"})}})
    write_json(derived / "de" / "annotations.json", {"annotationsDerived": {"annotations": tts(
        {"!": "abgeleitet", "\u20e3": "Tastenkappe", "👍🏽": "Daumen hoch: mittlere Hautfarbe"})}})

    misc = package("cldr-misc-full") / "main"
    for loc, letters, han, emoji in (("en", "[a]", "Han character", "emoji"),
                                     ("de", "[a ä]", "Han-Zeichen", "Emoji")):
        write_json(misc / loc / "characters.json", {"main": {loc: {"characters": {
            "exemplarCharacters": letters, "punctuation": "[\\- ! ( ) .]", "numbers": "[0-9]"}}}})
        write_json(misc / loc / "characterLabels.json", {"main": {loc: {"characterLabels": {
            "han_characters": han, "emoji": emoji}}}})
    # A language whose letters hold a punctuation character (l·l), for the review checks.
    write_json(misc / "ca" / "characters.json", {"main": {"ca": {"characters": {
        "exemplarCharacters": "[a e l {l·l}]", "punctuation": "[\\- ! .]"}}}})
    names = package("cldr-localenames-full") / "main"
    for file, table in (("languages", {"en": "English", "de": "German"}),
                        ("scripts", {"Latn": "Latin", "Hang": "Hangul"}),
                        ("territories", {"US": "United States", "DE": "Germany", "AT": "Austria"})):
        write_json(names / "en" / f"{file}.json", {"main": {"en": {"localeDisplayNames": {file: table}}}})
    numbers = package("cldr-numbers-full") / "main"
    # The group separator of de is a no-break space; its decimal pattern groups
    # as in India, to show the secondary size.
    write_json(numbers / "de" / "numbers.json", {"main": {"de": {"numbers": {
        "defaultNumberingSystem": "latn", "otherNumberingSystems": {"native": "deva"},
        "minimumGroupingDigits": "2",
        "symbols-numberSystem-latn": {"decimal": ",", "group": "\u00a0"},
        "decimalFormats-numberSystem-latn": {"standard": "#,##,##0.###"}}}}})
    # The names of the currencies: words of the language for the review checks.
    write_json(numbers / "de" / "currencies.json", {"main": {"de": {"numbers": {"currencies": {
        "USD": {"displayName": "US-Dollar", "symbol": "$"}}}}}})
    write_json(numbers / "en" / "numbers.json", {"main": {"en": {"numbers": {
        "defaultNumberingSystem": "latn",
        "symbols-numberSystem-latn": {"decimal": ".", "group": ","},
        "decimalFormats-numberSystem-latn": {"standard": "#,##0.###"}}}}})
    rbnf = package("cldr-rbnf") / "rbnf"
    # The rule sets are tried in order; de's first two read no plain word of its
    # script (a Greek word, a plural choice), its third does.
    decimals = {"en": {"%spellout-cardinal": [["x.x", "←← point →→;"]]},
                "de": {"%spellout-numbering": [["x.x", "←← πunkt →→;"]],
                       "%spellout-cardinal": [["x.x", "←← $(cardinal,one{Ganze}other{Ganzen})$ →→;"]],
                       "%spellout-cardinal-feminine": [["x.x", "←← Komma →→;"]]}}
    for loc, words in (("en", "zero one two three four five six seven eight nine"),
                       ("de", "null eins zwei drei vier fünf sechs sieben acht neun")):
        rules = [["-x", "minus →→;"], ["0", "=%spellout-cardinal=;"]]
        cardinal = [[str(n), f"{w};"] for n, w in enumerate(words.split())]
        sets = {"%spellout-numbering": rules, "%spellout-cardinal": cardinal}
        for name, extra in decimals[loc].items():
            sets[name] = extra + sets.get(name, [])
        write_json(rbnf / f"{loc}.json", {"rbnf": {"rbnf": {"SpelloutRules": {"_rbnfRulesFile": loc, **sets}}}})
    supplemental = package("cldr-core") / "supplemental"
    write_json(supplemental / "parentLocales.json",
               {"supplemental": {"parentLocales": {"parentLocale": {"en-AU": "en-001"}}}})
    write_json(supplemental / "likelySubtags.json", {"supplemental": {"likelySubtags": {
        "en": "en-Latn-US", "de": "de-Latn-DE"}}})
    write_json(supplemental / "plurals.json", {"supplemental": {"plurals-type-cardinal": {
        "de": {"pluralRule-count-one": "i = 1 and v = 0 @integer 1",
               "pluralRule-count-other": " @integer 0, 2~16, 100, 1000"}}}})
    write_json(supplemental / "numberingSystems.json", {"supplemental": {"numberingSystems": {
        "latn": {"_digits": "0123456789", "_type": "numeric"},
        "deva": {"_digits": "०१२३४५६७८९", "_type": "numeric"}}}})


LANGUAGES = """# lcid\tlocale\tfile\tname
44\ten\tChr00044.txt\tEnglish (fallback)
1031\tde\tChr01031.txt\tGerman (Germany)
1033\ten\tChr01033.txt\tEnglish (United States)
3079\tde_AT\tChr01031.txt\tGerman (Austria)
"""


def records(path: Path) -> dict:
    """The records of a source by code, a sequence's by the tuple of its codes."""
    out = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("U+"):
            fields = line.split("\t")
            codes = tuple(int(c[2:], 16) for c in fields[0].split())
            out[codes[0] if len(codes) == 1 else codes] = fields[1:]
    return out


def texts(path: Path) -> dict[str, str]:
    """The language's texts of a source, as written."""
    out = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        key, _, value = line.partition(" ")
        if key == "plural":
            category, _, value = value.partition(" ")
            key = f"plural {category}"
        if key in ci.TEXT_KEYS:
            out[key] = value
    return out


class Fixture(unittest.TestCase):
    """A data folder, a CLDR cache and a UCD of the test's own in a temporary folder."""
    tmp = None

    def setUp(self):
        # Also called again inside a test for a fresh folder.
        if self.tmp is not None:
            self.tmp.cleanup()
        self.tmp = tempfile.TemporaryDirectory()
        root = Path(self.tmp.name)
        self.cache, self.ucd, self.data = root / "cache", root / "ucd", root / "data"
        write_cldr(self.cache)
        write_ucd(self.ucd)
        (self.data / "overrides").mkdir(parents=True)
        (self.data / "sources").mkdir()
        (self.data / "languages.tsv").write_text(LANGUAGES, encoding="utf-8")
        (self.data / "overrides" / "en.txt").write_text(
            'U+0020 "space"\nU+0022 "quotation mark"\nU+0028 "open parenthesis"\nU+002D "dash"\nU+03C0 "pi"\n'
            'U+10000 "unknown character"\nU+1001C "Hangul syllable"\nU+1001E "private use character"\n',
            encoding="utf-8")
        (self.data / "overrides" / "de.txt").write_text(
            '# ours, open to review\nU+0028 "öffnende runde Klammer"\nU+10000 "unbekanntes Zeichen"\n'
            'repeat-template "{count} mal {name}"\n'
            # German has a category one, and no few: a form is written only with its rule.
            'repeat-template-one "{count}-mal {name}"\nrepeat-template-few "{count} x {name}"\n',
            encoding="utf-8")
        (self.data / "common-symbols.txt").write_text("U+00C4 # a letter\nU+0022\nU+03C0\n", encoding="utf-8")
        (self.data / "sources" / "Chr09999.txt").write_text("stale\n")

    def tearDown(self):
        self.tmp.cleanup()

    def run_importer(self, *extra):
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            try:
                status = ci.main(["--cldr-cache", str(self.cache), "--offline", "--ucd", str(self.ucd),
                                  "--data", str(self.data), "-q", *extra])
            except ci.InputError as e:
                return 2, str(e)
        return status, err.getvalue()


class ImporterTest(Fixture):
    """What a run writes and checks, from the fixture."""

    def test_writes_each_language_from_cldr_overrides_and_english(self):
        status, err = self.run_importer()
        self.assertEqual(status, 0, err)
        sources = sorted(p.name for p in (self.data / "sources").iterdir())
        # The copy row gets no source; the stale file goes.
        self.assertEqual(sources, ["Chr00044.txt", "Chr01031.txt", "Chr01033.txt"])
        de = records(self.data / "sources" / "Chr01031.txt")
        en = records(self.data / "sources" / "Chr01033.txt")
        cases = [
            (de, 0x29, ["5", "N", '"schließende runde Klammer"']),   # CLDR
            (de, 0x21, ["4", "N", '"Ausrufezeichen"']),             # a direct name beats a derived one
            (de, 0x28, ["5", "N", '"öffnende runde Klammer"']),     # override
            (de, 0x2D, ["1", "N", '"dash"', "# English: no name in CLDR or overrides"]),
            (de, 0x31, ["3", "N", '"eins"']),                       # digit word from rbnf
            (de, 0x967, ["3", "N", '"eins"']),                      # native number system's digit
            (de, 0xC4, ["2", "CN", '"ä"']),                         # exemplar capital
            (de, 0xFF21, ["2", "CN", '"a"']),                       # full-width form like its plain form
            (de, 0xFF01, ["4", "N", '"Ausrufezeichen"', "# name of U+0021"]),
            (de, 0xD83D, ["10", "N", '"Emoji"']),                   # emoji plane
            (de, 0xD840, ["11", "N", '"Han-Zeichen"']),             # ideographic plane
            (de, 0xD800, ["10", "N", '"unbekanntes Zeichen"']),     # any other plane
            (de, 0xDC00, ["10", "N", '""']),                        # low surrogates say nothing
            (de, 0x200D, ["10", "N", '""']),                        # nor do the joiners
            (de, 0x20E3, ["10", "N", '""']),
            (de, 0x3C0, ["10", "N", '"pi"', "# English: no name in CLDR or overrides"]),  # common symbol
            (en, 0x2D, ["1", "N", '"dash"']),                       # English override beats CLDR
        ]
        for table, code, expected in cases:
            with self.subTest(code=f"U+{code:04X}", file="de" if table is de else "en"):
                self.assertEqual(table.get(code), expected)
        self.assertEqual(sum(isinstance(c, int) and 0xD800 <= c <= 0xDFFF for c in de), 0x800)

        report = (self.data / "import-report.md").read_text(encoding="utf-8")
        row = next(line for line in report.splitlines() if line.startswith("| de |"))
        listed = set()
        for item in row.split("|")[5].split():
            lo, _, hi = item.partition("..")
            listed.update(range(int(lo[2:], 16), int((hi or lo)[2:], 16) + 1))
        self.assertIn(0x2D, listed)      # English "dash"
        self.assertNotIn(0x28, listed)   # named by the override
        self.assertNotIn(0x29, listed)   # named by CLDR
        self.assertEqual(row.split("|")[4].strip(), "28")  # the controls, counted apart
        self.assertIn("- de: U+0022 U+03C0", report)  # common symbols still in English

    def test_emoji_sequences_and_texts_of_each_language(self):
        status, err = self.run_importer()
        self.assertEqual(status, 0, err)
        self.assertIn("repeat-template-few, but CLDR's plural rules (de) have no category few", err)
        de = records(self.data / "sources" / "Chr01031.txt")
        en = records(self.data / "sources" / "Chr01033.txt")
        named = {"8", "N"}
        cases = [
            (en, 0x1F600, '"grinning face"'),   # its key with U+FE0F is a duplicate, dropped
            (en, 0x1F44D, '"thumbs up"'),
            (en, 0x1F51F, '"keycap: 10"'),      # a derived name of one code point
            (de, 0x1F44D, '"Daumen hoch"'),
            (de, 0x1F600, None),                # no German name: no record
        ]
        for table, code, name in cases:
            with self.subTest(code=f"U+{code:04X}", file="de" if table is de else "en"):
                self.assertEqual(table.get(code), None if name is None else ["8", "N", name])
        # Every sequence of a language, U+FE0F left out of the keys, and only those
        # it has a name for.
        sequences = {
            "en": {(0x1F44D, 0x1F3FD): '"thumbs up: medium skin tone"',
                   (0x31, 0x20E3): '"keycap: 1"',
                   (0x2764, 0x200D, 0x1F525): '"heart on fire"',
                   (0x1F1E9, 0x1F1EA): '"flag: Germany"'},
            "de": {(0x1F44D, 0x1F3FD): '"Daumen hoch: mittlere Hautfarbe"'},
        }
        for locale, table in (("en", en), ("de", de)):
            with self.subTest(sequences=locale):
                found = {k: v for k, v in table.items() if isinstance(k, tuple)}
                self.assertEqual({k: v[2] for k, v in found.items()}, sequences[locale])
                self.assertTrue(all(v[:2] == ["8", "N"] for v in found.values()))
        self.assertEqual(set(en[0x1F600][:2]), named)

        expected = {
            "en": {"repeat-template": '"{count} {name}"', "decimal-separator": '"."',
                   "decimal-word": '"point"', "group-separator": '","', "grouping": "3 3"},
            # The override's template; the no-break space escaped; the first rule set
            # whose word is plain and in the language's script.
            "de": {"repeat-template": '"{count} mal {name}"', "decimal-separator": '","',
                   "decimal-word": '"Komma"', "group-separator": '"\\u00A0"', "grouping": "3 2",
                   "plural one": '"i = 1 and v = 0"', "repeat-template-one": '"{count}-mal {name}"'},
        }
        for locale, source in (("en", "Chr01033.txt"), ("de", "Chr01031.txt")):
            with self.subTest(texts=locale):
                self.assertEqual(texts(self.data / "sources" / source), expected[locale])

        report = (self.data / "import-report.md").read_text(encoding="utf-8")
        rows = {line.split("|")[1].strip(): [c.strip() for c in line.split("|")[2:-1]]
                for line in report.split("## Emoji, sequences", 1)[1].split("\n## ", 1)[0].splitlines()
                if line.startswith("| ") and "Chr" in line}
        self.assertEqual(rows["de"][:3], ["Chr01031.txt", "1", "1"])
        self.assertEqual(rows["de"][6:], ["`Komma`: rbnf de spellout-cardinal-feminine", "overrides/de.txt"])
        self.assertEqual(rows["en"][5], "`3 3`: numbers (latn: #,##0.###)")
        self.assertIn("default, for review by speakers", rows["en"][7])
        self.assertIn("CLDR's minimumGroupingDigits is 2 or more in de: they write", report)
        self.assertIn("In all: 7 records above U+FFFF and 9 sequences in 3 sources;\n4 CLDR keys dropped",
                      report)

        # A word in the override file wins over the spell-out rules.
        with open(self.data / "overrides" / "de.txt", "a", encoding="utf-8") as f:
            f.write('decimal-word "Punkt"\n')
        self.assertEqual(self.run_importer("--only", "1031")[0], 0)
        self.assertEqual(texts(self.data / "sources" / "Chr01031.txt")["decimal-word"], '"Punkt"')

    def test_decimal_rules_and_grouping_patterns(self):
        words = [
            ("←← point →→;", "point"),
            ("<< Komma >>;", "Komma"),
            ("←%spellout-cardinal←點→→→;", "點"),          # a named rule set on the left reads the whole part
            ("←←\u200bຈຸດ\u200b→→→;", "ຈຸດ"),              # zero-width spaces around the word
            ("←← цяло и →→;", "цяло и"),
            ("←←・→→→;", None),                             # a sign, not a word
            ("[←← ir ]→%%fractions-feminine→;", None),      # an optional word, a fraction reading
            ("←← бүтін →%%fractions→;", None),              # a fraction reading
            ("←← $(cardinal,one{целая}other{целых})$ →→;", None),  # a plural choice
            ("=#,##0.#=;", None),
        ]
        for rule, word in words:
            with self.subTest(rule=rule):
                self.assertEqual(ci.decimal_word_of_rule(rule), word)
        patterns = [("#,##0.###", (3, 3)), ("#,##,##0.###", (3, 2)), ("#,##0", (3, 3)),
                    ("#,##0.###;(#,##0.###)", (3, 3)), ("#0.######", None), ("0", None)]
        for pattern, sizes in patterns:
            with self.subTest(pattern=pattern):
                self.assertEqual(ci.grouping_of_pattern(pattern), sizes)

    def test_checks_of_sequences_and_texts(self):
        self.assertEqual(self.run_importer()[0], 0)
        source = self.data / "sources" / "Chr01033.txt"
        # English's own source without its texts, so that each case adds one fault.
        good = "".join(line for line in source.read_text(encoding="utf-8").splitlines(keepends=True)
                       if line.split(" ", 1)[0] not in ci.TEXT_KEYS)
        lines = good.count("\n") + 1
        head, _, tail = good.partition("version")
        cases = [
            ('U+0023 U+20E3\t10\tN\t"keycap: #"', None),
            ('U+0023\tU+FE0F U+20E3\t10\tN\t"keycap: #"', "U+FE0F cannot be part of a sequence"),
            ('U+D83D U+DC4D\t10\tN\t"thumbs up"', "U+D83D cannot be part of a sequence"),
            ('U+1F44D U+1001B\t10\tN\t"x"', "U+1001B cannot be part of a sequence"),
            ('U+1F44D U+1F3FD\t10\tN\t"again"', "sequence already given on line"),
            ('U+0023 U+20E3\t10\tN\t""', "named character with an empty name"),
            ('U+1F600\t10\tN\t"again"', "U+1F600 already given on line"),
            ('U+110000\t10\tN\t"x"', "U+110000 is not a code point"),
            ('repeat-template "{count}"', "must hold {name} exactly once"),
            ('repeat-template "{count} {name} {count}"', "must hold {count} exactly once"),
            ('decimal-separator ""', "decimal-separator is empty"),
            ('decimal-word "dot"\ndecimal-word "dot"', "decimal-word already given on line"),
            ('decimal-word dot', "decimal-word takes one text in double quotes"),
            ('grouping 3 0', "grouping takes two group sizes 1..9"),
            ('grouping 3', "grouping takes two group sizes 1..9"),
        ]
        for line, message in cases:
            with self.subTest(line=line):
                source.write_text(good + line + "\n", encoding="utf-8")
                counts, problems = ci.check_source(source)
                if message is None:
                    self.assertEqual(problems, [])
                    self.assertEqual((counts.code_points, counts.sequences), (3, 5))
                else:
                    # The fault, told at the line that holds it.
                    self.assertTrue(problems)
                    self.assertIn(message, problems[0])
                    last = lines + line.count("\n")
                    self.assertTrue(all(p.startswith(f"Chr01033.txt:{last}: ") for p in problems), problems)
        with self.subTest("a text before the version"):
            source.write_text(head + 'decimal-separator ","\nversion' + tail, encoding="utf-8")
            problems = ci.check_source(source)[1]
            self.assertTrue(any("before the version and language lines" in p for p in problems), problems)

    def test_output_is_deterministic_and_checks_clean(self):
        self.assertEqual(self.run_importer()[0], 0)
        first = (self.data / "sources" / "Chr01031.txt").read_bytes()
        self.assertEqual(self.run_importer("--only", "1031")[0], 0)
        self.assertEqual((self.data / "sources" / "Chr01031.txt").read_bytes(), first)
        self.assertEqual(self.run_importer("--check")[0], 0)

    def test_faults_in_the_inputs_are_named(self):
        cases = [
            ("languages.tsv", LANGUAGES + "2055\tde_CH\tChr02055x.txt\tGerman\n", "Chr02055x.txt"),
            ("languages.tsv", LANGUAGES + "4103\tde_LU\tChr01032.txt\tGerman\n", "has no row of its own"),
            ("common-symbols.txt", "U+00C4\nU+00c4\n", "listed twice"),
            ("common-symbols.txt", "pi\n", "expected U+XXXX"),
            ("overrides/de.txt", 'U+0028 open\n', "expected a name in double quotes"),
            ("overrides/de.txt", 'repeat-template "{count}"\n', "must hold {name} exactly once"),
            ("overrides/de.txt", 'decimal-word ""\n', "one non-empty text in double quotes"),
            ("overrides/de.txt", 'decimal-word "a"\ndecimal-word "b"\n', "already given on line 1"),
        ]
        for name, text, message in cases:
            with self.subTest(file=name, message=message):
                self.setUp()
                (self.data / name).write_text(text, encoding="utf-8")
                status, err = self.run_importer()
                self.assertEqual(status, 2)
                self.assertIn(message, err)
        with self.subTest("a copy row given to --only"):
            self.setUp()
            status, err = self.run_importer("--only", "3079")
            self.assertEqual(status, 2)
            self.assertIn("give the primary's number", err)

    def test_writes_only_regular_files(self):
        folder = Path(self.tmp.name) / "written"
        folder.mkdir()
        os.mkfifo(folder / "fifo")
        (folder / "folder").mkdir()
        (folder / "dangling").symlink_to("missing.md")
        for name, message in (("fifo", "not a regular file (a FIFO)"),
                              ("folder", "not a regular file (a folder)"),
                              ("dangling", "a link to missing.md, which does not exist")):
            with self.subTest(name):
                with self.assertRaises(ci.InputError) as caught:
                    ci.write_atomic(folder / name, "text\n")
                self.assertIn(message, str(caught.exception))
        self.assertTrue(stat.S_ISFIFO(os.lstat(folder / "fifo").st_mode))
        self.assertTrue((folder / "folder").is_dir())
        self.assertTrue((folder / "dangling").is_symlink())
        # A link to a regular file: the file is written, with its permissions.
        (folder / "real.md").write_text("old\n", encoding="utf-8")
        os.chmod(folder / "real.md", 0o640)
        (folder / "link.md").symlink_to("real.md")
        ci.write_atomic(folder / "link.md", "new\n")
        self.assertTrue((folder / "link.md").is_symlink())
        self.assertEqual((folder / "real.md").read_text(encoding="utf-8"), "new\n")
        self.assertEqual(stat.S_IMODE(os.stat(folder / "real.md").st_mode), 0o640)
        ci.write_atomic(folder / "new.md", "first\n")
        self.assertEqual(stat.S_IMODE(os.stat(folder / "new.md").st_mode), 0o644)
        self.assertEqual(sorted(p.name for p in folder.iterdir()),
                         ["dangling", "fifo", "folder", "link.md", "new.md", "real.md"])

    def test_offline_without_the_packages_says_how_to_fetch_them(self):
        with self.assertRaises(ci.InputError) as caught:
            ci.fetch_packages(Path(self.tmp.name) / "empty", offline=True)
        self.assertIn("run once without --offline", str(caught.exception))


# The English names that english-word looks for, of the characters that the
# review tests list.
ENGLISH_NAMES = {
    0x00: ("null",), 0x07: ("bell",), 0x0A: ("line feed",), 0x21: ("exclamation mark", "bang"),
    0x24: ("dollar",), 0x2C: ("comma",), 0x2D: ("dash", "hyphen-minus"), 0x2E: ("period",),
    0x2F: ("slash",), 0x3C: ("less-than",), 0x2010: ("hyphen",), 0x2011: ("non-breaking hyphen",),
    0x2013: ("en dash",), 0x2019: ("apostrophe",), 0xFF01: ("exclamation mark",),
}
LISTED = sorted(set(ENGLISH_NAMES) | {0x27, 0x31, 0x40, 0xB1, 0xB7, 0x3C0, 0x201E})


class ReviewChecksTest(Fixture):
    """Each check on names given by hand, with the fixture's CLDR for what it says of
    the language and the override files for the decisions."""

    def findings(self, names, check, locale="de", texts=None):
        """The findings of one check, as (codes, what, decided reason or None)."""
        importer = ci.Importer(ci.Cldr(self.cache), ci.Ucd(self.ucd), self.data / "overrides", [])
        review = ci.Review(importer, LISTED, ENGLISH_NAMES)
        named = {code: (name,) for code, name in names.items()}
        subject = review.subject(ci.Language(1031, locale, "Chr01031.txt", locale), named, texts or {})
        return [(f.codes, f.what, f.decision.reason if f.decision else None)
                for f in review.check(subject).findings if f.check == check]

    def decide(self, line, locale="de"):
        with open(self.data / "overrides" / f"{locale}.txt", "a", encoding="utf-8") as f:
            f.write(line + "\n")

    def run_cases(self, check, cases, decision):
        """cases: (names, expected findings as (codes, what)); then each again with
        the decision line recorded in de.txt, which decides every finding."""
        for names, expected in cases:
            with self.subTest(check=check, names=names):
                self.assertEqual(self.findings(names, check), [(c, w, None) for c, w in expected])
        self.decide(decision)
        reason = decision.rsplit('"', 2)[1]
        for names, expected in cases:
            with self.subTest(check=check, names=names, decided=True):
                self.assertEqual(self.findings(names, check), [(c, w, reason) for c, w in expected])

    def test_same_name(self):
        cases = [
            ({0x2D: "Bindestrich", 0x2010: "Bindestrich"}, [((0x2D, 0x2010), "")]),
            # Case and blanks do not tell two names apart.
            ({0x2D: "Binde strich", 0x2010: "binde  STRICH"}, [((0x2D, 0x2010), "")]),
            ({0x2D: "Bindestrich", 0x2013: "Halbgeviertstrich"}, []),
            # A width form named like its plain form is no character of its own; one
            # named like another character is.
            ({0x21: "Ausrufezeichen", 0xFF01: "Ausrufezeichen"}, []),
            ({0x21: "Ausrufezeichen", 0x2E: "Punkt", 0xFF01: "Punkt"}, [((0x2E, 0xFF01), "")]),
            # Only the first name counts, and only of the listed characters.
            ({0x2D: "Bindestrich", 0x2010: "Strich", 0x20AC: "Bindestrich"}, []),
        ]
        self.run_cases("same-name", cases, 'reviewed same-name U+002D U+2010 U+002E U+FF01 "one mark"')

    def test_a_same_name_group_is_decided_only_whole(self):
        names = {0x2D: "Bindestrich", 0x2010: "Bindestrich", 0x2011: "Bindestrich"}
        group = (0x2D, 0x2010, 0x2011)
        self.decide('reviewed same-name U+002D U+2010 "the hyphen and the hyphen character are one mark"')
        self.assertEqual(self.findings(names, "same-name"), [(group, "", None)])
        self.decide('reviewed same-name U+2011 U+2010 U+002D "all three are one mark to a reader"')
        self.assertEqual(self.findings(names, "same-name"), [(group, "", "all three are one mark to a reader")])

    def test_english_word(self):
        cases = [
            ({0x07: "bell"}, [((0x07,), "English bell")]),  # the English name of the character
            ({0x07: "Glocke"}, []),
            ({0x0A: "Zeilen-Feed"}, [((0x0A,), "English Feed")]),  # a word of it
            ({0x21: "Bell-Zeichen"}, [((0x21,), "English Bell")]),  # a word of another listed one's
            # A short word only where the English name of the same character holds it.
            ({0x2013: "en Strich"}, [((0x2013,), "English en")]),
            ({0x21: "en Ausrufezeichen"}, []),
            # Words that the language's own CLDR data uses: its digit words, its names
            # of the currencies, its keywords, its tts names.
            ({0x00: "null"}, []),
            ({0x24: "Dollar"}, []),
            ({0x21: "Bang"}, []),
        ]
        self.run_cases("english-word", cases, 'reviewed english-word U+0007 U+000A U+0021 U+2013 "said so"')

    def test_english_word_not_in_english_files(self):
        for locale in ("en", "en_AU"):
            with self.subTest(locale=locale):
                self.assertEqual(self.findings({0x07: "bell", 0x0A: "line feed"}, "english-word", locale), [])
        self.assertEqual(len(self.findings({0x07: "bell", 0x0A: "line feed"}, "english-word", "de_CH")), 2)

    def test_mixed_script(self):
        cases = [
            ({0x31: "адзiн"}, [((0x31,), "адзiн (Cyrillic, Latin)")]),  # a Latin i
            ({0x31: "адзін"}, []),
            ({0x31: "адзін i"}, []),  # a Latin word beside it
            ({0x31: "i-адзін"}, []),  # parts of a word joined by a hyphen
            ({0x3C0: "πi"}, [((0x3C0,), "πi (Greek, Latin)")]),
            ({0x3C0: "адзπ"}, []),  # two scripts, but no Latin letter
        ]
        self.run_cases("mixed-script", cases, 'reviewed mixed-script U+0031 U+03C0 "written so"')

    def test_punctuation(self):
        cases = [
            ({0x2F: "Schrägstrich"}, []),
            ({0xB1: "plus/minus"}, [((0xB1,), "U+002F `/`")]),
            ({0x2D: "Binde-Strich"}, []),  # a hyphen inside a word
            ({0x2D: "Binde -Strich"}, [((0x2D,), "U+002D `-`")]),
            ({0x2D: "Bindestrich-"}, [((0x2D,), "U+002D `-`")]),
            ({0x21: "d’exclamació"}, []),  # an apostrophe inside a word
            ({0x40: "Zeichen „at“"}, [((0x40,), "U+201E `„`, U+201C `“`")]),
            ({0x3C: "kleiner, als"}, [((0x3C,), "U+002C `,`")]),
            ({0x31: "Ziffer 1"}, [((0x31,), "U+0031 `1`")]),
            ({0x27: "ג׳"}, []),  # the geresh closes a word
            ({0x27: "׳ג"}, [((0x27,), "U+05F3 `׳`")]),
            ({0xB7: "l·l"}, [((0xB7,), "U+00B7 `·`")]),  # no letter of German
        ]
        self.run_cases("punctuation", cases, 'reviewed punctuation U+00B1 U+002D U+0040 U+003C U+0031 '
                                             'U+0027 U+00B7 "written so"')

    def test_punctuation_that_the_letters_hold(self):
        # Catalan's exemplar letters hold l·l: its middle dot is a letter there.
        self.assertEqual(self.findings({0xB7: "punt volat l·l"}, "punctuation", "ca"), [])
        self.assertEqual(self.findings({0xB7: "punt · volat"}, "punctuation", "ca"), [])
        self.assertEqual(self.findings({0xB7: "punt · volat"}, "punctuation", "de"),
                         [((0xB7,), "U+00B7 `·`", None)])

    def test_long_name(self):
        cases = [
            ({0x201E: "a" * 40}, []),
            ({0x201E: "a" * 41}, [((0x201E,), "41 characters")]),
            # Code points count: a letter with a combining mark is two.
            ({0x201E: "e\u0301" * 20}, []),
            ({0x201E: "e\u0301" * 20 + "e"}, [((0x201E,), "41 characters")]),
        ]
        self.run_cases("long-name", cases, 'reviewed long-name U+201E "no shorter word"')

    def test_decimal_word(self):
        names = {0x2C: "Komma", 0x2E: "Punkt"}
        cases = [
            ({"decimal-separator": ",", "decimal-word": "Komma"}, []),
            ({"decimal-separator": ",", "decimal-word": "Punkt"},
             [((0x2C,), "the name of U+002E `.`, but the separator is U+002C `,`")]),
            ({"decimal-separator": ",", "decimal-word": " punkt"},
             [((0x2C,), "the name of U+002E `.`, but the separator is U+002C `,`")]),
            ({"decimal-separator": ".", "decimal-word": "Komma"},
             [((0x2E,), "the name of U+002C `,`, but the separator is U+002E `.`")]),
            ({"decimal-separator": ".", "decimal-word": "Punkt"}, []),
            ({"decimal-separator": ","}, [((0x2C,), "no decimal-word")]),
            ({"decimal-separator": "\u066B", "decimal-word": "Punkt"}, []),  # neither of the two
            ({}, []),  # no decimal separator: no word needed
        ]
        for texts, expected in cases:
            with self.subTest(texts=texts):
                self.assertEqual(self.findings(names, "decimal-word", texts=texts),
                                 [(c, w, None) for c, w in expected])
        self.decide('reviewed decimal-word U+002C "Punkt is what is said"')
        for texts, expected in cases:
            with self.subTest(texts=texts, decided=True):
                self.assertEqual([r for *_, r in self.findings(names, "decimal-word", texts=texts)],
                                 [None if c == (0x2E,) else "Punkt is what is said" for c, _ in expected])

    def test_decisions_follow_the_inheritance_of_the_names(self):
        names = {0x07: "bell"}
        cases = [
            # (file, line, locale checked, decided reason)
            ("de", 'reviewed english-word U+0007 "from the parent"', "de_CH", "from the parent"),
            ("de_CH", 'reviewed english-word U+0007 "only Swiss"', "de", None),
            ("de", 'reviewed long-name U+0007 "another check"', "de", None),
            ("de", 'reviewed english-word U+0008 "another code"', "de", None),
            ("de", 'reviewed english-word U+0008 U+0007 "more codes"', "de", "more codes"),
            ("en", 'reviewed english-word U+0007 "English is no parent"', "de", None),
        ]
        for file, line, locale, reason in cases:
            with self.subTest(file=file, line=line, locale=locale):
                self.setUp()
                self.decide(line, file)
                self.assertEqual([r for *_, r in self.findings(names, "english-word", locale)], [reason])
        with self.subTest("the nearest file's decision"):
            self.setUp()
            self.decide('reviewed english-word U+0007 "German"', "de")
            self.decide('reviewed english-word U+0007 "Swiss"', "de_CH")
            self.assertEqual([r for *_, r in self.findings(names, "english-word", "de_CH")], ["Swiss"])


REVIEW_LIST = "# the listed characters\nU+0007  # bell\nU+0028\nU+0029\nU+002C\nU+002D\nU+002E\nU+2010\n"


class ReviewRunTest(Fixture):
    """The checks in a full run, in its report, and with --review."""

    def setUp(self):
        super().setUp()
        (self.data / "review-characters.txt").write_text(REVIEW_LIST, encoding="utf-8")
        # German names its comma and full stop, and its hyphen like "!"; the bell
        # falls back to English.
        with open(self.data / "overrides" / "de.txt", "a", encoding="utf-8") as f:
            f.write('U+002D "ausrufezeichen"\nU+002C "Komma"\nU+002E "Punkt"\n')
        with open(self.data / "overrides" / "en.txt", "a", encoding="utf-8") as f:
            f.write('U+0007 "bell"\n')

    def review(self, *extra):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status, err = self.run_importer("--review", *extra)
        return status, out.getvalue(), err

    def test_a_full_run_reports_the_findings_and_review_lists_the_open_ones(self):
        status, err = self.run_importer()
        self.assertEqual(status, 0, err)  # open findings do not stop a regeneration
        # One line per check, a warning where findings are open.
        self.assertIn("warning: same-name: 1 open finding in 1 language, 0 decided", err)
        self.assertIn("warning: english-word: 1 open finding in 1 language, 0 decided", err)
        for check in ("mixed-script", "punctuation", "long-name", "decimal-word"):
            self.assertNotIn(f"warning: {check}", err)
        report = (self.data / "import-report.md").read_text(encoding="utf-8")
        section = report.split("\n## Review checks\n", 1)[1]
        self.assertIn("| de | Chr01031.txt | 1 / 0 | 1 / 0 | 0 / 0 | 0 / 0 | 0 / 0 | 0 / 0 |", section)
        self.assertIn("| en | Chr01033.txt | 0 / 0 | 0 / 0 | 0 / 0 | 0 / 0 | 0 / 0 | 0 / 0 |", section)
        self.assertIn('- de: U+0021 `!`, U+002D `-`: "Ausrufezeichen"', section)
        self.assertIn('- de: U+0007: "bell" (English bell)', section)

        status, out, err = self.review()
        self.assertEqual(status, 1, err)
        self.assertIn('- de: U+0007: "bell" (English bell)', out)
        # The same table as the report's.
        table = [line for line in out.splitlines() if line.startswith("| ")]
        self.assertEqual(table, [line for line in section.splitlines() if line.startswith("| ")])

        self.decide_all()
        status, out, err = self.review()
        self.assertEqual(status, 0, out + err)
        self.assertNotIn("- de:", out)
        self.assertEqual(self.run_importer()[0], 0)
        report = (self.data / "import-report.md").read_text(encoding="utf-8")
        self.assertIn("| de | Chr01031.txt | 0 / 1 | 0 / 1 |", report)
        self.assertIn('"bell" (English bell), decided in overrides/de.txt:', report)
        self.assertIn(': "speakers say bell"', report)

    def decide_all(self):
        with open(self.data / "overrides" / "de.txt", "a", encoding="utf-8") as f:
            f.write('reviewed same-name U+0021 U+002D "a test of a decision"\n'
                    'reviewed english-word U+0007 "speakers say bell"\n'
                    'reviewed long-name U+0029 "no such finding"\n')

    def test_review_names_the_decisions_that_cover_nothing(self):
        self.assertEqual(self.run_importer()[0], 0)
        self.decide_all()
        status, out, err = self.review()
        self.assertEqual(status, 0, err)
        self.assertIn("## Decisions that cover no finding\n\n- overrides/de.txt:", out)
        self.assertIn(": reviewed long-name U+0029", out)
        self.assertNotIn("reviewed english-word", out.split("## Decisions that cover no finding")[1])
        # With --only, the decisions of the languages left out cannot be judged.
        status, out, err = self.review("--only", "1031")
        self.assertNotIn("## Decisions that cover no finding", out)

    def test_review_checks_the_sources_as_they_are(self):
        self.assertEqual(self.run_importer()[0], 0)
        source = self.data / "sources" / "Chr01031.txt"
        text = source.read_text(encoding="utf-8")
        source.write_text(text.replace('U+0029\t5\tN\t"schließende runde Klammer"',
                                       'U+0029\t5\tN\t"öffnende runde Klammer"'), encoding="utf-8")
        status, out, err = self.review("--only", "1031")
        self.assertEqual(status, 1)
        self.assertIn('U+0028 `(`, U+0029 `)`: "öffnende runde Klammer"', out)
        source.unlink()
        status, err = self.run_importer("--review")
        self.assertEqual(status, 2)
        self.assertIn("Chr01031.txt", err)


if __name__ == "__main__":
    unittest.main(verbosity=1)

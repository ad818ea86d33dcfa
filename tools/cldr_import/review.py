"""The checks of docs/naming-guide.md ("The checks") over the names of the
characters under review: those of data/review-characters.txt and each
language's own punctuation (the characters of its CLDR exemplar punctuation
that its file names). They read the names as a source gives them, after
the overrides, so that a full run and --review find the same. A finding
stays open until an override file of the language or of an ancestor (the
inheritance of the names) records it as decided, with a line
`reviewed CHECK U+XXXX... "reason"` whose codes cover the finding's.
Of the rest of the importer this module uses the Ucd, the Cldr, the
Importer's override files and the Language and Decision records."""

from __future__ import annotations

from dataclasses import dataclass, replace
from pathlib import Path

from .cldr import ENGLISH, Cldr
from .importer import Importer
from .languages import Language
from .messages import InputError
from .overrides import Decision
from .records import LanguageData
from .sources import read_source


REVIEW_CHARACTERS = "review-characters.txt"
REVIEW_CHECK_TEXTS = {
    "same-name": "two listed characters of one language with the same first name",
    "english-word": "an English word in a non-English file's name",
    "mixed-script": "a Latin letter inside a word of another script",
    "punctuation": "stray punctuation or a digit inside a name",
    "long-name": "a name over 40 characters",
    "decimal-word": "a decimal word that names the other separator, or none",
}
# The longest name, in code points, that reads well in running text.
LONG_NAME = 40
# A word of fewer letters counts as English only where the English name of the
# same character holds it ("en" of "en dash"): short words are often words of
# the language too (de, la, to, an).
ENGLISH_WORD_LETTERS = 3
# Punctuation that a language writes inside a word, with a letter or mark on
# both sides: the hyphens (also the Armenian hyphen, the Hebrew maqaf and the
# other scripts' own), the apostrophes (' ’, the ‘ of Uzbek o‘, the Armenian
# apostrophe) and the Tibetan syllable marks.
WORD_JOINERS = frozenset("-\u2010\u2011\u058A\u05BE\u1400\u1806\u2E17\u30A0\uFE63\uFF0D"
                         "'\u2018\u2019\u055A\uFF07\u0F0B\u0F0C")
# Marks that close a word or an abbreviation, right after a letter: the Hebrew
# geresh and gershayim, the Armenian abbreviation mark, the Indic abbreviation
# signs.
WORD_MARKS = frozenset("\u05F3\u05F4\u055F\u0970\u09FD\u0A76\u0AF0")
# Format characters inside words: the zero-width non-joiner and joiner of
# Persian and the Indic scripts.
WORD_FORMATS = frozenset("\u200C\u200D")
# The exemplar sets whose punctuation is a letter of the language (Catalan ·
# in l·l, the Hebrew gershayim).
LETTER_EXEMPLARS = ("exemplarCharacters", "auxiliary", "index")
# Forms that are only a wider, narrower, smaller or vertical variant of another
# character: named like it, they are that character to a listener.
WIDTH_TAGS = {"<wide>", "<narrow>", "<small>", "<vertical>"}
# The separator that a decimal word must not name: the other one.
OTHER_SEPARATOR = {",": 0x2E, ".": 0x2C}


@dataclass(frozen=True)
class Finding:
    check: str
    codes: tuple[int, ...]
    names: tuple[str, ...]  # the names found: each code's, or the decimal word
    what: str = ""  # what the check saw, for the reader
    decision: Decision | None = None
    decided_in: str = ""  # the override file and line of the decision


@dataclass
class ReviewSubject:
    """What the checks read of one language: the names of its listed characters and
    its decimal texts, from its source, and what CLDR and its override files say."""
    language: Language
    english: bool  # the language is English: no english-word check
    names: dict[int, tuple[str, ...]]  # each listed character it names: its distinct names
    separator_names: dict[int, str]  # the first names of '.' and ','
    decimal_separator: str | None
    decimal_word: str | None
    words: frozenset[str]  # the words of its own CLDR data (Review.own_texts), case-folded
    letters: frozenset[str]  # the punctuation that its exemplar letters hold
    decisions: list[tuple[str, Decision]]  # with their files, nearest first


@dataclass
class LanguageReview:
    subject: ReviewSubject
    findings: list[Finding]

    def count(self, check: str, decided: bool) -> int:
        return sum(f.check == check and (f.decision is not None) == decided for f in self.findings)


def normal_name(name: str) -> str:
    """A name as two names are compared: case-folded, blanks collapsed."""
    return " ".join(name.casefold().split())


def shown_code(code: int) -> str:
    """U+2010 `‐`, the character shown where it is visible."""
    ch = chr(code)
    if not ch.isprintable() or ch.isspace():
        return f"U+{code:04X}"
    return f"U+{code:04X} " + ("`` ` ``" if ch == "`" else f"`{ch}`")


class Review:
    """The six checks of the names of the listed characters. english holds the
    English names of each character, ours and CLDR's, whose words english-word
    looks for."""

    def __init__(self, importer: Importer, listed: list[int], english: dict[int, tuple[str, ...]]) -> None:
        self.importer, self.cldr, self.ucd = importer, importer.cldr, importer.ucd
        self.listed = listed
        self.english = english
        self.listed_english = self.english_vocabulary(listed)

    # -- what the checks read

    def is_letter(self, ch: str, letters: frozenset[str] = frozenset()) -> bool:
        return self.ucd.category(ord(ch))[0] in "LM" or ch in letters

    def words(self, name: str, letters: frozenset[str] = frozenset()) -> list[str]:
        """The words of a name: runs of letters and marks (and of the punctuation that
        the language's letters hold), with the zero-width joiners inside them."""
        out, word = [], []
        for ch in name:
            if self.is_letter(ch, letters) or (word and ch in WORD_FORMATS):
                word.append(ch)
            elif word:
                out.append("".join(word))
                word = []
        if word:
            out.append("".join(word))
        return out

    def subject(self, language: Language, named: dict[int, tuple[str, ...]],
                texts: dict[str, str]) -> ReviewSubject:
        """The subject of the checks for a language whose source gives named (the
        names by code) and texts."""
        cldr, locale = self.cldr, language.locale
        punctuation, _ = cldr.exemplars(locale, "punctuation")
        codes = set(self.listed) | {ord(ch) for ch in punctuation if ord(ch) <= 0xFFFF}
        names = {}
        for code in sorted(codes):
            found = tuple(dict.fromkeys(n for n in named.get(code, ()) if n))
            if found:
                names[code] = found
        # A width form named like its plain form (！ like !) is no character of its own.
        for code in list(names):
            base = self.width_base(code)
            if base in names and normal_name(names[base][0]) == normal_name(names[code][0]):
                del names[code]
        letters = set()
        for kind in LETTER_EXEMPLARS:
            chars, strings = cldr.exemplars(locale, kind)
            letters.update(ch for ch in chars.union(*strings) if self.ucd.category(ord(ch)).startswith("P"))
        words = frozenset(w.casefold() for text in self.own_texts(locale) for w in self.words(text))
        separators = {c: named[c][0] for c in OTHER_SEPARATOR.values() if named.get(c)}
        return ReviewSubject(language, Cldr.split(locale)[0] == ENGLISH, names, separators,
                             texts.get("decimal-separator"), texts.get("decimal-word"), words,
                             frozenset(letters), self.importer.chain_decisions(locale))

    def width_base(self, code: int) -> int | None:
        tag, _, rest = self.ucd.props(code).decomposition.partition(" ")
        return int(rest, 16) if tag in WIDTH_TAGS and rest and " " not in rest else None

    def own_texts(self, locale: str) -> list[str]:
        """The language's own words in CLDR, where english-word never sees an English
        word: its tts names and keywords, its names of the currencies, its digit words."""
        cldr = self.cldr
        texts = [*cldr.direct_annotations(locale).values(), *cldr.annotation_keywords(locale),
                 *cldr.currency_names(locale)]
        for loc in cldr.chain(locale):
            digits = cldr.digit_words(loc)
            if digits:
                return texts + list(digits.values())
        return texts

    # -- the checks

    def check(self, s: ReviewSubject) -> LanguageReview:
        found = [*self.same_name(s), *self.english_word(s), *self.mixed_script(s),
                 *self.punctuation(s), *self.long_name(s), *self.decimal_word(s)]
        return LanguageReview(s, [self.decide(f, s.decisions) for f in found])

    @staticmethod
    def decide(finding: Finding, decisions: list[tuple[str, Decision]]) -> Finding:
        """The finding with the first decision that covers it: the same check, and
        every code of the finding among the decision's."""
        for where, d in decisions:
            if d.check == finding.check and set(finding.codes) <= set(d.codes):
                return replace(finding, decision=d, decided_in=f"{where}:{d.line}")
        return finding

    def english_vocabulary(self, codes) -> set[str]:
        """The words of the English names of codes that english-word looks for."""
        return {w.casefold() for code in codes for name in self.english.get(code, ())
                for w in self.words(name) if len(w) >= ENGLISH_WORD_LETTERS}

    def each_name(self, s: ReviewSubject):
        for code, names in s.names.items():
            for name in names:
                yield code, name

    def same_name(self, s: ReviewSubject) -> list[Finding]:
        """Characters that must differ get one group per shared first name."""
        groups: dict[str, list[int]] = {}
        for code, names in s.names.items():
            groups.setdefault(normal_name(names[0]), []).append(code)
        return [Finding("same-name", tuple(codes), tuple(s.names[c][0] for c in codes))
                for codes in groups.values() if len(codes) > 1]

    def english_word(self, s: ReviewSubject) -> list[Finding]:
        """A word of an English name where the language's own CLDR names never use it."""
        if s.english:
            return []
        vocabulary = self.listed_english | self.english_vocabulary(set(s.names) - set(self.listed))
        out = []
        for code, name in self.each_name(s):
            own = {w.casefold() for n in self.english.get(code, ()) for w in self.words(n)}
            english = [w for w in self.words(name, s.letters) if w.casefold() not in s.words
                       and (w.casefold() in own or (len(w) >= ENGLISH_WORD_LETTERS and w.casefold() in vocabulary))]
            if english:
                out.append(Finding("english-word", (code,), (name,),
                                   "English " + ", ".join(dict.fromkeys(english))))
        return out

    def mixed_script(self, s: ReviewSubject) -> list[Finding]:
        out = []
        for code, name in self.each_name(s):
            mixed = []
            for word in self.words(name, s.letters):
                scripts = {self.ucd.script(ord(ch)) for ch in word if self.ucd.category(ord(ch))[0] == "L"}
                scripts -= {"Common", "Inherited", "Unknown"}
                if "Latin" in scripts and len(scripts) > 1:
                    mixed.append(f"{word} ({', '.join(sorted(scripts))})")
            if mixed:
                out.append(Finding("mixed-script", (code,), (name,), "; ".join(mixed)))
        return out

    def punctuation(self, s: ReviewSubject) -> list[Finding]:
        """A digit anywhere, or punctuation other than what the language writes inside
        its words: a hyphen or apostrophe between two letters, a closing mark right
        after a letter, or a character of its exemplar letters."""
        out = []
        for code, name in self.each_name(s):
            stray = []
            for i, ch in enumerate(name):
                category = self.ucd.category(ord(ch))
                if category != "Nd" and (not category.startswith("P") or ch in s.letters):
                    continue
                before = i > 0 and self.is_letter(name[i - 1], s.letters)
                after = i + 1 < len(name) and self.is_letter(name[i + 1], s.letters)
                if (ch in WORD_JOINERS and before and after) or (ch in WORD_MARKS and before):
                    continue
                stray.append(ord(ch))
            if stray:
                out.append(Finding("punctuation", (code,), (name,),
                                   ", ".join(shown_code(c) for c in dict.fromkeys(stray))))
        return out

    def long_name(self, s: ReviewSubject) -> list[Finding]:
        return [Finding("long-name", (code,), (name,), f"{len(name)} characters")
                for code, name in self.each_name(s) if len(name) > LONG_NAME]

    def decimal_word(self, s: ReviewSubject) -> list[Finding]:
        separator = s.decimal_separator
        if not separator:
            return []
        codes = tuple(ord(ch) for ch in separator)
        if not s.decimal_word:
            return [Finding("decimal-word", codes, (), "no decimal-word")]
        other = OTHER_SEPARATOR.get(separator)
        other_name = s.separator_names.get(other) if other else None
        if other_name and normal_name(other_name) == normal_name(s.decimal_word):
            return [Finding("decimal-word", codes, (s.decimal_word,),
                            f"the name of {shown_code(other)}, but the separator is {shown_code(codes[0])}")]
        return []


def english_reference(cldr: Cldr, named: dict[int, tuple[str, ...]]) -> dict[int, tuple[str, ...]]:
    """The English names of each character: those of the English source, then CLDR's."""
    tts = cldr.annotations(ENGLISH)
    out = {}
    for code, names in named.items():
        extra = (tts[chr(code)],) if code <= 0xFFFF and chr(code) in tts else ()
        out[code] = tuple(dict.fromkeys(n for n in names + extra if n))
    return out


def review_languages(importer: Importer, listed: list[int], english: dict[int, tuple[str, ...]],
                     sources: list[tuple[Language, dict[int, tuple[str, ...]], dict[str, str]]]
                     ) -> list[LanguageReview]:
    """Runs the checks over each language given with its named characters and texts."""
    review = Review(importer, listed, english_reference(importer.cldr, english))
    return [review.check(review.subject(language, named, texts)) for language, named, texts in sources]


def review_of_sources(importer: Importer, listed: list[int], sources_dir: Path, every: list[Language],
                      languages: list[Language]) -> list[LanguageReview]:
    """The checks on the sources of languages as they are; every is the whole table,
    which names the English source."""
    english = next((l for l in every if l.locale == ENGLISH and l.copy_of is None), None)
    if english is None:
        raise InputError("languages.tsv lists no English source, whose names english-word compares")
    sources = []
    for lang in languages:
        if lang.copy_of is None:
            named, texts = read_source(sources_dir / lang.source)
            sources.append((lang, named, texts))
    return review_languages(importer, listed, read_source(sources_dir / english.source)[0], sources)


def named_of(data: LanguageData) -> dict[int, tuple[str, ...]]:
    return {code: r.names for code, r in data.records.items()}


def texts_of(data: LanguageData) -> dict[str, str]:
    return {key: value for key, (value, _) in data.texts.items()}

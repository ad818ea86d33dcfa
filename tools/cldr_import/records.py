"""The records of a language's file: their flags and classes, the pseudo-codes
that stand for groups of characters, the units that say nothing, and the data
that the import of one language builds."""

from __future__ import annotations

from dataclasses import dataclass, field
from typing import TYPE_CHECKING

from .ucd import Ucd

if TYPE_CHECKING:  # languages.py reads CLDR, which reads the pseudo-codes here
    from .languages import Language


FLAG_CAPITAL = 0x01
FLAG_NAME = 0x04

# Pseudo-codes: records that stand for groups of characters without records of
# their own. The class decides at which punctuation levels the group is named.
PSEUDO_OTHER = 0x10000
PSEUDO_IDEOGRAPH = 0x1001B
PSEUDO_HANGUL = 0x1001C
PSEUDO_SURROGATE = 0x1001D
PSEUDO_PRIVATE = 0x1001E
PSEUDO_CLASSES = {
    PSEUDO_OTHER: 10,
    PSEUDO_IDEOGRAPH: 11,
    PSEUDO_HANGUL: 11,
    PSEUDO_SURROGATE: 10,
    PSEUDO_PRIVATE: 8,
}
PSEUDO_CODES = set(PSEUDO_CLASSES)

# Units that join or select inside emoji sequences (zero-width joiner, the
# text and emoji variation selectors, the combining keycap): class 10 with an
# empty name.
SILENT_JOINERS = (0x200D, 0x20E3, 0xFE0E, 0xFE0F)
# High surrogates by the plane they lead into: U+1F000..U+1FFFF, where
# Unicode puts the emoji; the ideographic planes U+20000..U+3FFFF; and
# U+E0000..U+E03FF, the tag characters of flag sequences and the variation
# selectors, which say nothing, like the joiners. Every other one is an
# unknown character.
EMOJI_HIGH_SURROGATES = range(0xD83C, 0xD840)
IDEOGRAPH_HIGH_SURROGATES = range(0xD840, 0xD8C0)
SILENT_HIGH_SURROGATES = range(0xDB40, 0xDB41)


# Classes of the common punctuation and symbols whose general category alone
# does not say how eagerly they are named (see data/README.md).
EXPLICIT_CLASSES = {
    **{c: 4 for c in ".!?¡¿"},
    **{c: 6 for c in ",;:"},
    **{c: 1 for c in "-'\u2019"},
    **{c: 5 for c in '"'},
    **{c: 9 for c in "*/\\_^`|~"},
    **{c: 8 for c in "#%&@§¶†‡‰‱•$\u066A\u0609\u060A"},
}
CATEGORY_CLASSES = {
    "Ps": 5, "Pe": 5, "Pi": 5, "Pf": 5,
    "Pd": 1, "Pc": 9, "Po": 1,
    "Sm": 7, "Sc": 8, "Sk": 9, "So": 8,
    "No": 8, "Nl": 8,
}


def symbol_class(ucd: Ucd, code: int) -> int:
    """The class of a symbol or punctuation mark: a variant form takes its base's."""
    base = ucd.variant_base(code)
    if base is not None and base != code:
        return symbol_class(ucd, base)
    ch = chr(code)
    if ch in EXPLICIT_CLASSES:
        return EXPLICIT_CLASSES[ch]
    category = ucd.category(code)
    if category == "Po":
        if code in ucd.sentence_terminal:
            return 4
        if code in ucd.terminal_punctuation:
            return 6
    return CATEGORY_CLASSES.get(category, 10)


def is_ideograph(code: int, script: str) -> bool:
    return script == "Han" or 0xAC00 <= code <= 0xD7A3


@dataclass
class Record:
    code: int
    cls: int
    flags: int
    names: tuple[str, ...]
    note: str = ""


@dataclass
class LanguageData:
    language: Language
    tag: str
    records: dict[int, Record] = field(default_factory=dict)
    # Codes named in English for want of a name in the language, and the
    # listed common symbols among them.
    english_fallbacks: list[int] = field(default_factory=list)
    common_missing: list[int] = field(default_factory=list)
    overridden: set[int] = field(default_factory=set)  # codes named by the language's overrides
    skipped_exemplars: list[str] = field(default_factory=list)
    # Sequences of two or more code points read by one name, keyed by their codes.
    sequences: dict[tuple[int, ...], Record] = field(default_factory=dict)
    code_points: int = 0  # records of single code points above U+FFFF
    minimum_grouping: int = 1  # CLDR's minimumGroupingDigits: no group separator in shorter numbers
    dropped_keys: int = 0  # CLDR keys that were a duplicate once U+FE0F was left out
    # The language's texts for the reading options: value and where it came from.
    texts: dict[str, tuple[str, str]] = field(default_factory=dict)

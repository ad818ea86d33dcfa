"""The reviewed files of data/overrides/<locale>.txt: names where CLDR has none
or a poor one, the language's texts, and the decisions on the findings of the
review checks; read by locale and along a locale's chain of parents."""

from __future__ import annotations

import re
from dataclasses import dataclass
from pathlib import Path

from .cldr import Cldr
from .messages import InputError
from .names import NAME_RE, unescape_name
from .texts import PLURAL_CATEGORIES, text_problem


@dataclass
class Override:
    names: tuple[str, ...]
    line: int


# The language's texts that an override file may give where CLDR has none: the
# word of the decimal separator, and the template of a counted run, with a form
# of its own for each plural category of the count that the language has.
OVERRIDE_TEXTS = ("decimal-word", "repeat-template") + tuple(
    f"repeat-template-{category}" for category in PLURAL_CATEGORIES)
# The checks whose findings an override file may record as decided.
REVIEW_CHECKS = ("same-name", "english-word", "mixed-script", "punctuation", "long-name",
                 "decimal-word")


@dataclass
class Decision:
    """A finding of a check that stays as it is: `reviewed CHECK U+XXXX... "reason"`."""
    check: str
    codes: tuple[int, ...]
    reason: str
    line: int


def read_decision(rest: str, where: str, number: int) -> Decision:
    """The rest of a `reviewed` line: the check, one or more codes and the reason."""
    m = re.match(r"(\S+)((?:\s+U\+[0-9A-Fa-f]{4,8})+)\s+", rest)
    if not m or m.group(1) not in REVIEW_CHECKS:
        raise InputError(f"{where}: expected reviewed, one of {', '.join(REVIEW_CHECKS)}, "
                         f"the codes U+XXXX and the reason in double quotes")
    nm = NAME_RE.match(rest[m.end():])
    tail = rest[m.end() + nm.end():].strip() if nm else ""
    if not nm or not nm.group(1) or (tail and not tail.startswith("#")):
        raise InputError(f"{where}: give the reason for the decision in double quotes")
    codes = tuple(int(c[2:], 16) for c in m.group(2).split())
    return Decision(m.group(1), codes, unescape_name(nm.group(1), where), number)


def read_overrides(path: Path) -> tuple[dict[int, Override], dict[str, Override], list[Decision]]:
    """Reads `U+XXXX "name" ["second name"]` lines, the texts `decimal-word "word"`,
    `repeat-template "{count} {name}"` and its plural forms `repeat-template-few "..."`,
    and the decisions `reviewed CHECK U+XXXX... "reason"`; '#' starts a comment."""
    out: dict[int, Override] = {}
    texts: dict[str, Override] = {}
    decisions: list[Decision] = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            where = f"{path}:{number}"
            keyword = stripped.split(None, 1)[0]
            if keyword == "reviewed":
                decisions.append(read_decision(stripped[len(keyword):].strip(), where, number))
                continue
            if keyword in OVERRIDE_TEXTS:
                rest = stripped[len(keyword):].strip()
                nm = NAME_RE.match(rest)
                tail = rest[nm.end():].strip() if nm else ""
                if not nm or not nm.group(1) or (tail and not tail.startswith("#")):
                    raise InputError(f'{where}: expected {keyword} followed by one non-empty text in double quotes')
                if keyword in texts:
                    raise InputError(f"{where}: {keyword} already given on line {texts[keyword].line}")
                try:
                    value = unescape_name(nm.group(1), where)
                except ValueError as err:
                    raise InputError(str(err)) from err
                problem = text_problem(keyword, value)
                if problem:
                    raise InputError(f"{where}: {problem}")
                texts[keyword] = Override((value,), number)
                continue
            m = re.match(r"U\+([0-9A-Fa-f]{4,8})\s+", stripped)
            if not m:
                raise InputError(f"{where}: expected U+XXXX followed by a quoted name, or "
                                 f"{' or '.join(OVERRIDE_TEXTS)} followed by a quoted text")
            code = int(m.group(1), 16)
            rest = stripped[m.end():]
            names = []
            while rest and not rest.startswith("#"):
                nm = NAME_RE.match(rest)
                if not nm:
                    raise InputError(f"{where}: expected a name in double quotes, found {rest[:20]!r}")
                try:
                    names.append(unescape_name(nm.group(1), where))
                except ValueError as err:
                    raise InputError(str(err)) from err
                rest = rest[nm.end():].lstrip()
            if not 1 <= len(names) <= 2 or not names[0]:
                raise InputError(f"{where}: give one or two non-empty names")
            if code in out:
                raise InputError(f"{where}: U+{code:04X} already given on line {out[code].line}")
            out[code] = Override(tuple(names), number)
    return out, texts, decisions


class OverrideFiles:
    """The override files by locale, each read once, and what a locale's chain of
    them gives: the part of the Importer that reads them, which sets cldr,
    overrides_dir and an empty _overrides."""

    cldr: Cldr
    overrides_dir: Path
    _overrides: dict[str, tuple[dict[int, Override], dict[str, Override], list[Decision]]]

    def _read_overrides(self, locale: str) -> tuple[dict[int, Override], dict[str, Override], list[Decision]]:
        if locale not in self._overrides:
            path = self.overrides_dir / f"{locale}.txt"
            self._overrides[locale] = read_overrides(path) if path.is_file() else ({}, {}, [])
        return self._overrides[locale]

    def overrides(self, locale: str) -> dict[int, Override]:
        return self._read_overrides(locale)[0]

    def chain_overrides(self, locale: str) -> dict[int, Override]:
        merged: dict[int, Override] = {}
        for loc in reversed(self.cldr.chain(locale)):
            merged.update(self.overrides(loc))
        return merged

    def chain_decisions(self, locale: str) -> list[tuple[str, Decision]]:
        """The decisions of the override files of the locale and its ancestors, nearest
        file first, each with the file it came from: the inheritance of the names."""
        return [(f"overrides/{loc}.txt", d) for loc in self.cldr.chain(locale)
                for d in self._read_overrides(loc)[2]]

    def chain_override_texts(self, locale: str) -> dict[str, tuple[str, str]]:
        """The texts of the override files of the locale and its ancestors, nearest
        first, each with the file it came from."""
        merged: dict[str, tuple[str, str]] = {}
        for loc in reversed(self.cldr.chain(locale)):
            for key, o in self._read_overrides(loc)[1].items():
                merged[key] = (o.names[0], f"overrides/{loc}.txt")
        return merged

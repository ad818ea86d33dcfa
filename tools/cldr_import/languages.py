"""The language table, data/languages.tsv: reading it, and computing it anew
from CLDR and ICU's Windows language numbers (--update-languages)."""

from __future__ import annotations

import re
from dataclasses import dataclass
from pathlib import Path

from .cldr import Cldr
from .files import write_atomic
from .icu import Icu
from .messages import InputError, progress


# A locale needs this many text-to-speech names, after inheritance, to be
# imported: below it CLDR leaves most symbols unnamed.
MIN_TTS_NAMES = 1600

# Locales that reach the threshold but that the bundled data cannot serve a
# listener in: they are left out, with the reason data/README.md gives.
NOT_SERVED = {
    "chr": "CLDR's Cherokee names the blanks, brackets, quotes and most punctuation with "
           "English words, and espeak-ng reads no Cherokee syllabary",
}

# The fallback data file that the library loads when no file exists for the
# host's language; it carries the English data.
FALLBACK_LCID = 44
FALLBACK_LOCALE = "en"


@dataclass
class Language:
    lcid: int
    locale: str
    source: str
    name: str

    @property
    def copy_of(self) -> int | None:
        """The primary language whose file this number gets a byte copy of, or None."""
        number = int(self.source[3:8])
        return number if number != self.lcid else None


def source_name(lcid: int) -> str:
    return f"Chr{lcid:05d}.txt"


SOURCE_RE = re.compile(r"Chr\d{5}\.txt")


def read_languages(path: Path) -> list[Language]:
    """Reads the table: a language row names its own source, a copy row the source of
    the primary language whose built file it gets a copy of."""
    try:
        lines = path.read_text(encoding="utf-8").splitlines()
    except OSError as err:
        raise InputError(f"{path}: {err.strerror}; regenerate it with --update-languages") from err
    out = []
    seen: dict[int, int] = {}
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.startswith("#"):
            continue
        parts = line.split("\t")
        if len(parts) != 4 or not parts[0].isdigit():
            raise InputError(f"{path}:{number}: expected lcid, locale, file and name separated by tabs")
        lcid = int(parts[0])
        if lcid in seen:
            raise InputError(f"{path}:{number}: language {lcid} already listed on line {seen[lcid]}")
        seen[lcid] = number
        if not SOURCE_RE.fullmatch(parts[2]):
            raise InputError(f"{path}:{number}: file should be {source_name(lcid)} or the source of "
                             f"the primary language, not {parts[2]!r}")
        out.append(Language(lcid, parts[1], parts[2], parts[3]))
    if not out:
        raise InputError(f"{path}: no languages listed")
    own = {l.lcid for l in out if l.copy_of is None}
    for l in out:
        if l.copy_of is not None and l.copy_of not in own:
            raise InputError(f"{path}:{seen[l.lcid]}: language {l.lcid} is a copy of {l.source}, "
                             f"but language {l.copy_of} has no row of its own")
    return out


def write_languages(path: Path, languages: list[Language], cldr: Cldr, icu_library: str) -> None:
    lines = [
        "# Languages imported by tools/cldr-import: Windows language number (LCID), CLDR locale,",
        "# source file in data/sources/ and English name. Regenerate with",
        "# `tools/cldr-import --update-languages` (needs ICU); the LCIDs come from uloc_getLCID.",
        "# A row whose file has another number than its own is a sub-language without data of",
        "# its own: its data file is a byte copy of that primary language's built file, taken",
        "# from ICU's table of Windows language numbers (uloc_getLocaleForLCID).",
        f"# CLDR {cldr.version}, ICU {icu_library}.",
        "# lcid\tlocale\tfile\tname",
    ]
    lines += [f"{l.lcid}\t{l.locale}\t{l.source}\t{l.name}" for l in sorted(languages, key=lambda l: l.lcid)]
    write_atomic(path, "\n".join(lines) + "\n")


def sub_language_rows(icu: Icu, cldr: Cldr, languages: list[Language]) -> list[Language]:
    """A copy row for every Windows number whose primary language has a file and which
    has none of its own: it takes the file of the nearest locale in CLDR's inheritance
    (de_AT -> de; en_NZ -> en_001 -> en), else the primary language's usual number."""
    own = {l.lcid: l for l in languages}
    by_locale = {l.locale: l for l in languages if l.lcid != FALLBACK_LCID}
    primaries = {l.lcid & 0x3FF for l in languages if l.lcid != FALLBACK_LCID}
    rows = []
    for primary in sorted(primaries):
        for sub in range(1, 0x40):
            lcid = (sub << 10) | primary
            if lcid in own or is_neutral(lcid):
                continue
            icu_locale = icu.locale_for(lcid)
            if not icu_locale or icu.lcid(icu_locale) != lcid:
                continue
            # Keywords (es_ES@collation=traditional) and variants play no part in
            # CLDR's inheritance, which needs only language, script and region.
            plain = "_".join(p for p in icu_locale.split("@")[0].split("_")[:3]
                             if p and (len(p) in (2, 3) or (len(p) == 4 and p[0].isalpha())))
            target = None
            for loc in cldr.chain(plain):
                if loc in by_locale and by_locale[loc].lcid & 0x3FF == primary:
                    target = by_locale[loc]
                    break
            if target is None:
                # Only a file of the same language in the same script will do:
                # Cyrillic Azerbaijani is not read with the Latin file.
                usual = own.get((1 << 10) | primary)
                if usual is None or cldr.maximize(usual.locale)[:2] != cldr.maximize(plain)[:2]:
                    continue
                target = usual
            name = cldr.english_display_name(plain)
            locale = icu_locale.split("@")[0]
            if "collation=traditional" in icu_locale:
                # Windows' traditional sort of Spanish: the same characters.
                locale, name = f"{locale}_tradnl", f"{name}, traditional sort"
            rows.append(Language(lcid, locale, target.source, name))
    return rows


def is_neutral(lcid: int) -> bool:
    """Neutral LCIDs name a language without a country and no host selects them."""
    sublanguage = (lcid >> 10) & 0x3F
    return sublanguage == 0 or sublanguage >= 0x1A


def choose_lcid(icu: Icu, cldr: Cldr, locale: str) -> tuple[int, str, str]:
    """Returns (lcid, tag asked, reason) with lcid 0 when ICU has no specific number."""
    lang, script, region = cldr.maximize(locale)
    # The script goes first: without it ICU answers uz_UZ with the Cyrillic
    # number and sr_RS with the neutral one. It gives up on some scripted
    # forms (pa_Guru_IN), which the plain language_REGION then resolves.
    asks = [f"{lang}_{script}_{region}", f"{lang}_{region}"]
    neutral = None
    for ask in asks:
        value = icu.lcid(ask)
        if value and not is_neutral(value):
            plain = icu.lcid(asks[-1])
            note = f"{ask} gives {value}, {asks[-1]} gives {plain}" if plain != value else ""
            return value, ask, note
        if value:
            neutral = (value, ask)
    if neutral:
        return 0, asks[-1], f"ICU gives only the neutral number {neutral[0]} for {neutral[1]}"
    return 0, asks[-1], f"ICU has no LCID for {' or '.join(asks)}"


def language_tag(cldr: Cldr, locale: str, sep: str = "-") -> str:
    """The locale with its likely region; the script only where the locale names one (sr-Latn-RS)."""
    lang, _, region = cldr.maximize(locale)
    script = cldr.split(locale)[1]
    return sep.join([lang] + ([script] if script else []) + [region])


def tts_count(cldr: Cldr, locale: str) -> int:
    return cldr.direct_count(locale)


def update_languages(cldr: Cldr, path: Path, min_names: int) -> list[Language]:
    icu = Icu()
    progress(f"computing LCIDs with {icu.library}")
    chosen: dict[int, Language] = {}
    skipped = []
    for locale in cldr.annotation_locales():
        own = len(cldr._tts("cldr-annotations-full", "annotations", locale))
        total = tts_count(cldr, locale)
        if total < min_names:
            skipped.append(f"{locale}: {total} tts names after inheritance (need {min_names})")
            continue
        if locale in NOT_SERVED:
            skipped.append(f"{locale}: {NOT_SERVED[locale]}")
            continue
        lcid, ask, reason = choose_lcid(icu, cldr, locale)
        if not lcid:
            skipped.append(f"{locale}: {reason}")
            continue
        if reason:
            progress(f"{locale}: {reason}; using {lcid}")
        entry = Language(lcid, locale, source_name(lcid), cldr.english_display_name(language_tag(cldr, locale, "_")))
        prior = chosen.get(lcid)
        if prior is not None:
            # Keep the more general locale: it is the one the number usually denotes.
            keep, drop = sorted([prior, entry], key=lambda l: (l.locale.count("_"), l.locale))
            chosen[lcid] = keep
            skipped.append(f"{drop.locale}: LCID {lcid} ({ask}) already taken by {keep.locale}")
            continue
        chosen[lcid] = entry
        if own < min_names:
            progress(f"{locale}: {own} own tts names, {total} with inheritance")
    if FALLBACK_LCID in chosen:
        raise InputError(f"LCID {FALLBACK_LCID} is both a language and the fallback")
    chosen[FALLBACK_LCID] = Language(FALLBACK_LCID, FALLBACK_LOCALE, source_name(FALLBACK_LCID),
                                     "English (fallback for language numbers above 99999)")
    languages = sorted(chosen.values(), key=lambda l: l.lcid)
    copies = sub_language_rows(icu, cldr, languages)
    languages = sorted(languages + copies, key=lambda l: l.lcid)
    write_languages(path, languages, cldr, Path(icu.library).name)
    progress(f"wrote {path}: {len(languages) - len(copies)} languages with a source, "
             f"{len(copies)} sub-languages that get a copy of their primary language's file")
    for s in skipped:
        progress(f"skipped {s}")
    return languages

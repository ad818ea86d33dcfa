"""The command tools/cldr-import: its options, and what a run does."""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

from . import messages
from .cldr import ENGLISH, Cldr
from .files import read_code_list, write_atomic
from .importer import Importer
from .languages import (FALLBACK_LCID, MIN_TTS_NAMES, Language, read_languages, source_name,
                        tts_count, update_languages)
from .messages import PROG, InputError, progress, warn
from .packages import CLDR_PACKAGE_VERSION, default_cache, fetch_packages
from .records import LanguageData
from .report import REPORT_NAME, report
from .review import REVIEW_CHARACTERS, named_of, review_languages, texts_of
from .review_report import review_sources, tell_review
from .sources import check_all, render
from .ucd import DEFAULT_UCD, Ucd


DEFAULT_DATA = Path(__file__).resolve().parents[2] / "data"


def parse_args(argv: list[str]) -> argparse.Namespace:
    ap = argparse.ArgumentParser(
        prog=PROG,
        description="Generate the character data sources data/sources/Chr*.txt from the JSON "
                    f"packages of Unicode CLDR {CLDR_PACKAGE_VERSION} (annotations, exemplars, "
                    "numbers, spell-out rules) and the UCD. The packages are fetched once with npm into a "
                    "cache outside the repository.",
        epilog="Typical use: tools/cldr-import (regenerate every source), tools/cldr-import --check "
               "(only check the sources), tools/cldr-import --review (list the open findings of the "
               "names' checks), tools/cldr-import --update-languages (recompute "
               "data/languages.tsv with ICU, then regenerate), tools/cldr-import --report - "
               "(also print the table of English fallbacks).")
    ap.add_argument("--cldr-cache", type=Path, default=default_cache(),
                    help="folder of the unpacked CLDR npm packages, filled with `npm pack` when "
                         f"a package is missing (default {default_cache()})")
    ap.add_argument("--offline", action="store_true",
                    help="never run npm; fail when a package is not in the cache")
    ap.add_argument("--ucd", type=Path, default=DEFAULT_UCD,
                    help=f"Unicode Character Database folder (default {DEFAULT_UCD})")
    ap.add_argument("--data", type=Path, default=DEFAULT_DATA,
                    help="data folder holding languages.tsv, common-symbols.txt, review-characters.txt, "
                         "overrides/ and sources/ (default: the repository's)")
    ap.add_argument("--update-languages", action="store_true",
                    help="recompute languages.tsv through ICU's uloc_getLCID before generating")
    ap.add_argument("--min-names", type=int, default=MIN_TTS_NAMES,
                    help=f"tts names a locale needs, after inheritance, to be listed (default {MIN_TTS_NAMES}); "
                         "used with --update-languages")
    ap.add_argument("--only", metavar="LCID", type=int, action="append",
                    help="generate only this language, with --review check only it (repeatable)")
    mode = ap.add_mutually_exclusive_group()
    mode.add_argument("--check", action="store_true", help="only check the existing sources, write nothing")
    mode.add_argument("--review", action="store_true",
                      help="run the checks of the names (docs/naming-guide.md) on the existing sources, "
                           "write nothing, print the open findings (Markdown) and fail while there are any")
    ap.add_argument("--report", metavar="FILE", type=Path,
                    help="write the per-language table of English fallbacks and English words "
                         f"(Markdown) to FILE, or to standard output for '-' (default: "
                         f"{REPORT_NAME} in the data folder, on a run of every language)")
    ap.add_argument("-q", "--quiet", action="store_true", help="report only warnings and errors")
    return ap.parse_args(argv)


def main(argv: list[str]) -> int:
    args = parse_args(argv)
    messages.VERBOSE = not args.quiet
    data_dir: Path = args.data
    table = data_dir / "languages.tsv"
    sources_dir = data_dir / "sources"

    if args.check:
        return 1 if check_all(sources_dir, read_languages(table)) else 0

    fetch_packages(args.cldr_cache, args.offline)
    progress(f"reading CLDR from {args.cldr_cache} and the UCD from {args.ucd}")
    cldr = Cldr(args.cldr_cache)
    ucd = Ucd(args.ucd)
    progress(f"CLDR {cldr.version}, UCD {ucd.version}")
    if args.update_languages:
        if args.review:
            raise InputError("--review checks the sources as they are; regenerate them first")
        languages = update_languages(cldr, table, args.min_names)
    else:
        languages = read_languages(table)
    every = languages
    if args.only:
        wanted = set(args.only)
        unknown = wanted - {l.lcid for l in languages}
        if unknown:
            raise InputError(f"{table}: no language {', '.join(map(str, sorted(unknown)))}")
        copies = [l.lcid for l in languages if l.lcid in wanted and l.copy_of is not None]
        if copies:
            raise InputError(f"{table}: {', '.join(map(str, copies))} get a copy of their primary "
                             "language's file and have no source; give the primary's number")
        languages = [l for l in languages if l.lcid in wanted]

    importer = Importer(cldr, ucd, data_dir / "overrides", read_code_list(data_dir / "common-symbols.txt"))
    review_codes = read_code_list(data_dir / REVIEW_CHARACTERS)
    if args.review:
        return review_sources(importer, review_codes, sources_dir, every, languages, whole=not args.only)
    total_records = total_bytes = 0
    built: list[LanguageData] = []
    for lang in languages:
        if lang.copy_of is not None:
            continue
        if not cldr.has_locale(lang.locale):
            raise InputError(f"{table}: locale {lang.locale} (language {lang.lcid}) is not in CLDR {cldr.version}")
        count = tts_count(cldr, lang.locale)
        if count < args.min_names:
            warn(f"{lang.locale}: only {count} tts names; consider --update-languages")
        data = importer.build(lang)
        text = render(data, cldr, ucd)
        write_atomic(sources_dir / lang.source, text)
        built.append(data)
        size = len(text.encode("utf-8"))
        total_records += len(data.records)
        total_bytes += size
        extra = f", {len(data.skipped_exemplars)} exemplars above U+FFFF skipped" if data.skipped_exemplars else ""
        progress(f"{lang.source} {lang.locale}: {len(data.records)} records ({data.code_points} above "
                 f"U+FFFF), {len(data.sequences)} sequences, {len(data.english_fallbacks)} English "
                 f"fallbacks, {size} bytes{extra}")

    if not args.only:
        listed = {l.source for l in languages}
        for stale in sorted(sources_dir.glob("Chr*.txt")):
            if stale.name not in listed:
                stale.unlink()
                progress(f"removed {stale.name}: no longer listed in {table.name}")
    progress(f"wrote {len(built)} sources: {total_records} records, {total_bytes} bytes")
    english = next((d for d in built if d.language.locale == ENGLISH), None)
    if english is None:  # an --only run without English
        english = importer.build(Language(FALLBACK_LCID, ENGLISH, source_name(FALLBACK_LCID), "English"))
    reviews = review_languages(importer, review_codes, named_of(english),
                               [(d.language, named_of(d), texts_of(d)) for d in built])
    tell_review(reviews)
    report_path = args.report if args.report is not None else (None if args.only else data_dir / REPORT_NAME)
    if report_path is not None:
        # The English overrides that replace a CLDR name: the names a listener
        # expects, whose formal CLDR counterparts other languages may share.
        english_tts = cldr.annotations(ENGLISH)
        listener = sorted(c for c, o in importer.overrides(ENGLISH).items()
                          if c <= 0xFFFF and english_tts.get(chr(c), o.names[0]) != o.names[0])
        text = report(built, english, cldr.version, listener, reviews, whole=not args.only)
        if str(report_path) == "-":
            sys.stdout.write(text)
        else:
            write_atomic(report_path, text)
            progress(f"wrote the report to {report_path}")
    return 1 if check_all(sources_dir, languages) else 0

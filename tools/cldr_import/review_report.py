"""How the findings of the review checks are shown: the section of the report,
the listing that --review prints, and one line per check on standard error."""

from __future__ import annotations

import sys
from pathlib import Path

from .importer import Importer
from .languages import Language
from .messages import progress, warn
from .overrides import REVIEW_CHECKS, Decision
from .review import REVIEW_CHECK_TEXTS, Finding, LanguageReview, review_of_sources, shown_code


def counted(n: int, thing: str) -> str:
    return f"{n} {thing}" if n == 1 else f"{n} {thing}s"


def unused_decisions(reviews: list[LanguageReview]) -> list[tuple[str, Decision]]:
    """The decisions that cover no finding of any language that reads their file."""
    read: dict[tuple[str, int], tuple[str, Decision]] = {}
    used: set[tuple[str, int]] = set()
    for r in reviews:
        for where, d in r.subject.decisions:
            read[(where, d.line)] = (where, d)
            if any(f.check == d.check and set(f.codes) <= set(d.codes) for f in r.findings):
                used.add((where, d.line))
    return [read[k] for k in sorted(read) if k not in used]


def review_summary(reviews: list[LanguageReview]) -> list[tuple[str, bool]]:
    """One line per check, and whether it has open findings."""
    out = []
    for check in REVIEW_CHECKS:
        open_ = sum(r.count(check, False) for r in reviews)
        decided = sum(r.count(check, True) for r in reviews)
        languages = sum(r.count(check, False) > 0 for r in reviews)
        out.append((f"{check}: {counted(open_, 'open finding')} in {counted(languages, 'language')}, "
                    f"{decided} decided", open_ > 0))
    return out


def review_table(reviews: list[LanguageReview]) -> list[str]:
    """Per language, the open and decided findings of each check."""
    lines = ["| Locale | File | " + " | ".join(REVIEW_CHECKS) + " |",
             "|---|---|" + "---|" * len(REVIEW_CHECKS)]
    for r in reviews:
        cells = [f"{r.count(c, False)} / {r.count(c, True)}" for c in REVIEW_CHECKS]
        language = r.subject.language
        lines.append(f"| {language.locale} | {language.source} | " + " | ".join(cells) + " |")
    totals = [f"{sum(r.count(c, False) for r in reviews)} / {sum(r.count(c, True) for r in reviews)}"
              for c in REVIEW_CHECKS]
    lines.append("| all | | " + " | ".join(totals) + " |")
    return lines


def shown_finding(f: Finding) -> str:
    if f.check == "same-name":
        text = ", ".join(shown_code(c) for c in f.codes) + f': "{f.names[0]}"'
    else:
        text = " ".join(shown_code(c) for c in f.codes) + (f': "{f.names[0]}"' if f.names else "")
    if f.what:
        text += f" ({f.what})"
    if f.decision is not None:
        text += f', decided in {f.decided_in}: "{f.decision.reason}"'
    return text


def review_sections(reviews: list[LanguageReview], open_only: bool, level: str) -> list[str]:
    """A section per check, its heading at level: per language, its findings (only
    the open ones with open_only)."""
    lines = []
    for check in REVIEW_CHECKS:
        rows = []
        for r in reviews:
            found = [f for f in r.findings if f.check == check and not (open_only and f.decision is not None)]
            if found:
                rows.append(f"- {r.subject.language.locale}: " + "; ".join(shown_finding(f) for f in found))
        lines += ["", f"{level} {check}: {REVIEW_CHECK_TEXTS[check]}", ""]
        lines += rows or ["None."]
    return lines


def review_report(reviews: list[LanguageReview], whole: bool) -> list[str]:
    """The section of import-report.md on the checks."""
    lines = ["", "## Review checks", "",
             "The checks of docs/naming-guide.md over the names of the characters under review",
             "(data/review-characters.txt and each language's own exemplar punctuation). Each cell",
             "counts the open and the decided findings: a finding is decided by a line",
             "`reviewed CHECK U+XXXX... \"reason\"` in the override file of the language or of an",
             "ancestor whose codes cover the finding's. `tools/cldr-import --review` lists the",
             "open ones and fails while there are any.",
             "", "Open / decided:", ""]
    lines += review_table(reviews)
    lines += review_sections(reviews, open_only=False, level="###")
    if whole:
        lines += ["", "### Decisions that cover no finding", ""]
        lines += unused_lines(reviews) or ["None."]
    return lines


def review_listing(reviews: list[LanguageReview], version: str, whole: bool) -> str:
    """The open findings, for the reviewers: what --review prints."""
    open_ = sum(f.decision is None for r in reviews for f in r.findings)
    lines = [f"# Open findings of the review checks (CLDR {version})", "",
             f"{counted(open_, 'open finding')} in {counted(len(reviews), 'language')}. Change a name in",
             "data/overrides/<locale>.txt, or record why it stays with a line",
             "`reviewed CHECK U+XXXX... \"reason\"` (docs/naming-guide.md, \"How a name is changed\").",
             "", "Open / decided:", ""]
    lines += review_table(reviews)
    lines += review_sections(reviews, open_only=True, level="##")
    unused = unused_lines(reviews) if whole else []
    if unused:
        lines += ["", "## Decisions that cover no finding", ""] + unused
    return "\n".join(lines) + "\n"


def unused_lines(reviews: list[LanguageReview]) -> list[str]:
    return [f'- {where}:{d.line}: reviewed {d.check} {" ".join(f"U+{c:04X}" for c in d.codes)}'
            for where, d in unused_decisions(reviews)]


def tell_review(reviews: list[LanguageReview]) -> None:
    """One line per check on standard error; a warning where findings are open."""
    for line, is_open in review_summary(reviews):
        if is_open:
            warn(f"{line}; tools/cldr-import --review lists them")
        else:
            progress(line)


def review_sources(importer: Importer, listed: list[int], sources_dir: Path, every: list[Language],
                   languages: list[Language], whole: bool) -> int:
    """--review: prints the open findings of the sources as they are and returns 1
    while there are any."""
    reviews = review_of_sources(importer, listed, sources_dir, every, languages)
    sys.stdout.write(review_listing(reviews, importer.cldr.version, whole))
    tell_review(reviews)
    return 1 if any(f.decision is None for r in reviews for f in r.findings) else 0

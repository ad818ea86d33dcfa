"""The review checks of tools/cldr-import on the bundled sources in data/: the
languages whose review is done have no open finding, and data/import-report.md
counts what the checks find. Needs the CLDR cache that the importer fills and the
UCD (Debian unicode-data); without them the test is skipped (exit code 77).

Run as `python3 bundled_review_test.py PATH/TO/tools/cldr_import PATH/TO/data`.
"""

import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # leave no cache beside the importer

ROOT = Path(__file__).resolve().parents[2]
IMPORTER = Path(sys.argv.pop(1) if len(sys.argv) > 1 else ROOT / "tools" / "cldr_import")
DATA = Path(sys.argv.pop(1) if len(sys.argv) > 1 else ROOT / "data")
SKIP = 77

# The locales whose open findings fail this test: every one, now that each
# language's reviewers have changed or decided every name that the checks
# flag (docs/naming-guide.md, "How a name is changed"). A language whose
# review is under way may be listed instead, by locale.
EVERY_LOCALE = "*"
ENFORCED: list[str] | str = EVERY_LOCALE


sys.path.insert(0, str(Path(__file__).resolve().parent))
from importer_names import load_importer  # noqa: E402

ci = load_importer(IMPORTER)


def missing_inputs() -> str | None:
    cache = ci.default_cache()
    for name in ci.CLDR_PACKAGES:
        if not (ci.package_dir(cache, name) / "package.json").is_file():
            return f"{ci.package_dir(cache, name)} is missing: run tools/cldr-import once to fill the cache"
    if not (ci.DEFAULT_UCD / "Scripts.txt").is_file():
        return f"{ci.DEFAULT_UCD} has no UCD: install unicode-data"
    return None


class BundledReviewTest(unittest.TestCase):
    reviews: list = []

    @classmethod
    def setUpClass(cls):
        importer = ci.Importer(ci.Cldr(ci.default_cache()), ci.Ucd(ci.DEFAULT_UCD), DATA / "overrides",
                               ci.read_code_list(DATA / "common-symbols.txt"))
        languages = ci.read_languages(DATA / "languages.tsv")
        cls.reviews = ci.review_of_sources(importer, ci.read_code_list(DATA / ci.REVIEW_CHARACTERS),
                                           DATA / "sources", languages, languages)

    def test_enforced_languages_have_no_open_finding(self):
        by_locale = {r.subject.language.locale: r for r in self.reviews}
        enforced = sorted(by_locale) if ENFORCED == EVERY_LOCALE else list(ENFORCED)
        self.assertEqual([l for l in enforced if l not in by_locale], [],
                         "ENFORCED names locales without a source of their own")
        open_findings = [f"{locale} {f.check}: {ci.shown_finding(f)}" for locale in enforced
                         for f in by_locale[locale].findings if f.decision is None]
        if open_findings:
            self.fail(f"{len(open_findings)} open findings; change the names or decide them in "
                      "data/overrides/ (tools/cldr-import --review lists them all):\n"
                      + "\n".join(open_findings))
        waiting = {check: sum(r.count(check, False) for r in self.reviews
                              if r.subject.language.locale not in enforced) for check in ci.REVIEW_CHECKS}
        print("\nopen findings of the languages not enforced yet: "
              + ", ".join(f"{check} {n}" for check, n in waiting.items()), file=sys.stderr)

    def test_the_report_counts_what_the_checks_find(self):
        # The report is written with the sources; a name or decision changed since
        # without regenerating shows here.
        report = (DATA / ci.REPORT_NAME).read_text(encoding="utf-8")
        section = report.split("\n## Review checks\n", 1)[-1]
        table = [line for line in section.splitlines() if line.startswith("|")]
        self.assertEqual(table, ci.review_table(self.reviews),
                         "data/import-report.md is not what the checks find: run tools/cldr-import")


if __name__ == "__main__":
    reason = missing_inputs()
    if reason:
        print(f"skipped: {reason}")
        sys.exit(SKIP)
    unittest.main(verbosity=1)

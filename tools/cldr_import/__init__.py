"""Generate the character data sources (data/sources/Chr*.txt) from CLDR and UCD.

Every language listed in data/languages.tsv gets one UTF-8 source file that the
`udt build` tool compiles into its Chr%05d.udt data file. Names come from the
CLDR text-to-speech annotations, the exemplar characters say what a language
must cover, the rule-based number formats give the digit words, and the UCD
general categories decide the classes. Gaps in CLDR are filled from the
reviewed files in data/overrides/. For the engine's reading options each file
also gets the emoji above U+FFFF and the emoji sequences by their names in the
language, and the language's texts: the template of a counted run, the decimal
and group separators and the grouping of its numbers, and the word read for
the decimal separator.

The names of the characters under review (data/review-characters.txt) are
checked against docs/naming-guide.md on every run, and the findings go into
data/import-report.md; --review checks the sources as they are and lists the
findings that no override file has decided.

CLDR is read from its JSON packages on npm, fetched at pinned versions with
`npm pack` into a cache outside the repository (--cldr-cache). Only the Python
standard library is used. ICU is needed solely to regenerate
data/languages.tsv (--update-languages).

The command is tools/cldr-import; this package beside it holds the importer,
a module per concept:

  command        the options and what a run does (main)
  messages       progress and warnings on standard error, InputError
  files          a list of characters read, a file written in one step
  packages       CLDR's npm packages and their cache (fetch_packages)
  ucd            the Unicode Character Database (Ucd)
  unicode_set    CLDR's exemplar sets (parse_unicode_set)
  cldr           the views of CLDR: locales and parents, annotations,
                 exemplars, numbers, spell-out rules, plurals (Cldr)
  texts          the language's texts: their keys, what a good one is, the
                 decimal word and grouping of CLDR's rules
  names          names in double quotes, as sources and overrides write them
  records        records, their flags and classes, the pseudo-codes, the
                 silent units and LanguageData
  sequences      the records above U+FFFF and the sequences
  overrides      the files of data/overrides/ and their decisions
  languages      the language table data/languages.tsv and its update
  icu            ICU's Windows language numbers, through ctypes (Icu)
  importer       building one language's records (Importer)
  sources        writing a source, reading and checking the sources
  review         the review checks of the names (Review)
  review_report  how their findings are shown: report, --review, summary
  report         the report data/import-report.md
"""

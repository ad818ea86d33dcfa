"""Building one language: the Importer gathers the records and texts of a
language's file from CLDR, the UCD and the override files."""

from __future__ import annotations

from pathlib import Path

from .cldr import ENGLISH, Cldr
from .languages import Language, language_tag
from .messages import InputError, warn
from .overrides import Decision, Override, OverrideFiles
from .records import (EMOJI_HIGH_SURROGATES, FLAG_CAPITAL, FLAG_NAME, IDEOGRAPH_HIGH_SURROGATES,
                      PSEUDO_CLASSES, PSEUDO_IDEOGRAPH, PSEUDO_OTHER, PSEUDO_SURROGATE,
                      SILENT_HIGH_SURROGATES, SILENT_JOINERS, LanguageData, Record, is_ideograph,
                      symbol_class)
from .sequences import add_sequences
from .texts import DEFAULT_REPEAT_TEMPLATE, PLURAL_CATEGORIES
from .ucd import Ucd


# The exemplar sets that say what a language's file covers.
EXEMPLAR_KINDS = ("exemplarCharacters", "auxiliary", "index", "numbers", "numbers-auxiliary",
                  "punctuation", "punctuation-auxiliary", "punctuation-person")

# Full-width ASCII and the full-width signs, where a language covers their
# plain forms; half-width katakana and Hangul in languages written with
# ideographs. Each is named like its plain form.
WIDTH_FORMS_EVERYWHERE = ((0xFF01, 0xFF5E), (0xFFE0, 0xFFEE))
WIDTH_FORMS_CJK = ((0xFF5F, 0xFFDC),)
# The combining kana sound marks and their spacing forms.
SPACING_SOUND_MARKS = {0x3099: 0x309B, 0x309A: 0x309C}
# Ideographs that the library's fallback ranges (U+3400..U+9FA5,
# U+F900..U+FA2D) leave to "unknown character".
IDEOGRAPHS_OUTSIDE_FALLBACK = ((0x9FA6, 0x9FFF), (0xFA2E, 0xFAFF))

# Languages whose capital I is the capital of dotless ı (SpecialCasing.txt).
DOTLESS_I_LANGUAGES = {"tr", "az"}

ENGLISH_NOTE = "English: no name in CLDR or overrides"


class Importer(OverrideFiles):
    """Builds the records and texts of one language; reads the override files
    as OverrideFiles."""

    def __init__(self, cldr: Cldr, ucd: Ucd, overrides_dir: Path, common_symbols: list[int]) -> None:
        self.cldr = cldr
        self.ucd = ucd
        self.overrides_dir = overrides_dir
        self.common_symbols = common_symbols
        self._overrides: dict[str, tuple[dict[int, Override], dict[str, Override], list[Decision]]] = {}
        english = self.overrides(ENGLISH)
        missing = [c for c in PSEUDO_CLASSES if c not in english and c not in cldr.pseudo_names(ENGLISH)]
        if missing:
            raise InputError(f"{overrides_dir / 'en.txt'}: add names for "
                               + ", ".join(f"U+{c:X}" for c in missing))
        english_tts = cldr.annotations(ENGLISH)
        unnamed = [c for c in common_symbols if c not in english and chr(c) not in english_tts]
        if unnamed:
            warn(f"{overrides_dir / 'en.txt'}: no English name for the common symbols "
                 + " ".join(f"U+{c:04X}" for c in unnamed) + "; they fall back to their Unicode names")
        self.english_digits = cldr.digit_words(ENGLISH)
        if not self.english_digits:
            raise InputError(f"{cldr.cache}: cldr-rbnf gives no English digit words for 0..9")

    def build(self, language: Language) -> LanguageData:
        cldr, ucd = self.cldr, self.ucd
        locale = language.locale
        lang, script, _ = cldr.maximize(locale)
        data = LanguageData(language, language_tag(cldr, locale))
        own_scripts = ucd.scripts_of(script)
        english = lang == ENGLISH

        tts = cldr.annotations(locale)
        english_tts = cldr.annotations(ENGLISH)
        local_overrides = self.chain_overrides(locale)
        english_overrides = self.overrides(ENGLISH)
        pseudo_local = cldr.pseudo_names(locale)
        pseudo_english = cldr.pseudo_names(ENGLISH)
        digits = None
        for loc in cldr.chain(locale):
            digits = cldr.digit_words(loc)
            if digits:
                break
        digits_english = not digits
        digits = digits or self.english_digits

        letters: set[int] = set()
        exemplar_codes: set[int] = set()
        for kind in EXEMPLAR_KINDS:
            chars, _ = cldr.exemplars(locale, kind)
            for ch in sorted(chars):
                code = ord(ch)
                if code > 0xFFFF:
                    data.skipped_exemplars.append(f"U+{code:X}")
                    continue
                exemplar_codes.add(code)
                if ucd.category(code)[0] in "LM":
                    letters.add(code)
        # Every exemplar letter is covered in both cases.
        for code in sorted(letters):
            p = ucd.props(code)
            for partner in (p.upper, p.lower):
                if partner is not None and partner <= 0xFFFF:
                    exemplar_codes.add(partner)
                    letters.add(partner)

        codes = set(range(0x80)) | {0xA0} | exemplar_codes
        # The digits of the language's own number systems (Arabic-Indic, Devanagari,
        # Thai, ...), with the full-width digits and the other width forms of ASCII,
        # which any language meets in East Asian text.
        codes |= {ord(d) for d in cldr.number_digits(locale) if ucd.category(ord(d)) == "Nd"}
        # A listed common symbol is named even where it is a letter of another
        # script (π, Ω): by CLDR, the override, else in English.
        common = set(self.common_symbols)
        codes |= common
        # Punctuation the language's script shares with others (the danda in
        # Marathi, the Arabic full stop); ASCII serves the Latin, Cyrillic and
        # Greek alphabets, which share only rarities.
        shared_with = own_scripts - {"Latin", "Cyrillic", "Greek"}
        codes |= {c for c, scripts in ucd.shared_punctuation.items() if scripts & shared_with}
        for cp in tts:
            if len(cp) == 1 and ord(cp) <= 0xFFFF and not 0xD800 <= ord(cp) <= 0xDFFF:
                codes.add(ord(cp))
        # Full-width and half-width forms of what the file covers are named
        # like it; a file of ideographs has every half-width katakana and Hangul.
        cjk = "Han" in own_scripts
        codes |= {c for lo, hi in WIDTH_FORMS_EVERYWHERE for c in range(lo, hi + 1)
                  if ucd.variant_base(c) in codes}
        if cjk:
            codes |= {c for lo, hi in WIDTH_FORMS_CJK for c in range(lo, hi + 1)
                      if ucd.variant_base(c) is not None}
        extra_ideographs = {c for lo, hi in IDEOGRAPHS_OUTSIDE_FALLBACK for c in range(lo, hi + 1)
                            if ucd.category(c) == "Lo"} if cjk else set()
        codes -= set(SILENT_JOINERS)

        def name_for(code: int) -> tuple[tuple[str, ...], str]:
            if code in local_overrides:
                return local_overrides[code].names, ""
            key = chr(code) if code <= 0xFFFF else None
            if key is not None and key in tts:
                return (tts[key],), ""
            if code in pseudo_local:
                return (pseudo_local[code],), ""
            base = ucd.variant_base(code) if code <= 0xFFFF else None
            if base is not None and base != code:
                # A full-width or small form is called like its plain form
                # rather than by a foreign name.
                base_names, base_note = name_for(base)
                if not base_note:
                    return base_names, f"name of U+{base:04X}"
            note = "" if english else ENGLISH_NOTE
            if code in english_overrides:
                return english_overrides[code].names, note
            if key is not None and key in english_tts:
                return (english_tts[key],), note
            if code in pseudo_english:
                return (pseudo_english[code],), note
            return (ucd.spoken_name(code),), "Unicode character name" if english else "English Unicode character name"

        def letter_names(code: int) -> tuple[tuple[str, ...], int]:
            """A letter is named by itself, a capital by its small letter; a width
            form (full-width A, half-width katakana) by its plain letter."""
            base = ucd.variant_base(code)
            if base is not None and ucd.category(base)[0] in "LM":
                # The half-width sound marks stand alone; so do their spacing forms.
                code = SPACING_SOUND_MARKS.get(base, base)
            p = ucd.props(code)
            lower = p.lower if p.category in ("Lu", "Lt") and p.lower is not None else None
            if code == 0x49 and lang in DOTLESS_I_LANGUAGES:
                lower = 0x131
            if lower is not None and lower != code:
                return (chr(lower),), FLAG_NAME | FLAG_CAPITAL
            return (chr(code),), FLAG_NAME

        for code in sorted(codes):
            p = ucd.props(code)
            category = p.category
            flags = FLAG_NAME
            note = ""
            if category in ("Zs", "Zl", "Zp", "Cc", "Cf"):
                # Blanks and controls read as a blank; invisible format marks too,
                # so that they never bring a spoken name into running text.
                cls = 0
                names, note = name_for(code)
            elif category == "Nd":
                cls = 3
                # A digit of any script is called like the ASCII digit of its
                # value, unless the language names it apart.
                ascii_digit = 0x30 + p.digit
                if code in local_overrides:
                    names = local_overrides[code].names
                elif ascii_digit in local_overrides:
                    names = local_overrides[ascii_digit].names
                else:
                    names = (digits[p.digit],)
                    note = "English digit word: no spell-out rules in CLDR" if digits_english and not english else ""
            elif category[0] in "LM":
                char_script = ucd.script(code)
                if is_ideograph(code, char_script):
                    cls = 11
                elif code in letters or char_script in own_scripts or code in (0xFF9E, 0xFF9F):
                    # The half-width sound marks are of the Common script but
                    # belong to the katakana they follow.
                    cls = 2
                elif char_script == "Common":
                    # Letterlike symbols (micro sign, information source) are
                    # named like other symbols.
                    cls = 8
                else:
                    cls = 10
                if code in local_overrides:
                    names = local_overrides[code].names
                    flags = letter_names(code)[1]
                elif code in letters or code < 0x80 or (chr(code) not in tts and code not in common):
                    names, flags = letter_names(code)
                else:
                    names, note = name_for(code)
            else:
                cls = symbol_class(ucd, code)
                names, note = name_for(code)
            data.records[code] = Record(code, cls, flags, names, note)

        han_names, han_note = name_for(PSEUDO_IDEOGRAPH)
        for code in sorted(extra_ideographs - codes):
            data.records[code] = Record(code, 11, FLAG_NAME, han_names, han_note or "Han label")

        # Every surrogate unit has a record. A low surrogate says nothing, so
        # that a character above U+FFFF is named once, by its high surrogate,
        # after the plane it leads into.
        emoji_names, emoji_note = name_for(PSEUDO_SURROGATE)
        other_names, other_note = name_for(PSEUDO_OTHER)
        for code in range(0xD800, 0xDC00):
            if code in EMOJI_HIGH_SURROGATES:
                record = Record(code, 10, FLAG_NAME, emoji_names, emoji_note)
            elif code in IDEOGRAPH_HIGH_SURROGATES:
                record = Record(code, 11, FLAG_NAME, han_names, han_note)
            elif code in SILENT_HIGH_SURROGATES:
                record = Record(code, 10, FLAG_NAME, ("",), "")
            else:
                record = Record(code, 10, FLAG_NAME, other_names, other_note)
            data.records[code] = record
        for code in range(0xDC00, 0xE000):
            data.records[code] = Record(code, 10, FLAG_NAME, ("",), "")
        # The joiners and selectors inside emoji sequences pass through with
        # the sequence in the plain set and say nothing when named.
        for code in SILENT_JOINERS:
            data.records[code] = Record(code, 10, FLAG_NAME, ("",), "")

        for code, cls in PSEUDO_CLASSES.items():
            names, note = name_for(code)
            data.records[code] = Record(code, cls, FLAG_NAME, names, note)

        self.add_reading_data(data, tts, own_scripts)

        for code, r in data.records.items():
            if r.note.startswith("English") and not (0xD800 <= code <= 0xDFFF or code in extra_ideographs):
                data.english_fallbacks.append(code)
        data.overridden = set(local_overrides)
        data.common_missing = [c for c in self.common_symbols
                               if c in data.records and data.records[c].note.startswith("English")]
        return data

    def add_reading_data(self, data: LanguageData, tts: dict[str, str], own_scripts: set[str]) -> None:
        """The records that only the reading options use: characters above U+FFFF and
        sequences by their CLDR names in the language (none where it has no name), and
        the language's texts."""
        cldr, ucd = self.cldr, self.ucd
        locale = data.language.locale
        add_sequences(data, tts)

        override_texts = self.chain_override_texts(locale)
        data.texts["repeat-template"] = override_texts.get(
            "repeat-template", (DEFAULT_REPEAT_TEMPLATE, "default, for review by speakers"))
        # A template of a plural category comes with the category's rule; a
        # category the language does not have takes no form.
        rules, rules_locale = cldr.plural_rules(locale)
        for category in PLURAL_CATEGORIES:
            key = f"repeat-template-{category}"
            if key not in override_texts:
                continue
            if category not in rules:
                warn(f"{locale}: {override_texts[key][1]} gives {key}, but CLDR's plural rules "
                     f"({rules_locale}) have no category {category}; left out")
                continue
            data.texts[f"plural {category}"] = (rules[category], f"CLDR plurals ({rules_locale})")
            data.texts[key] = override_texts[key]
        numbers = cldr.number_texts(locale)
        minimum = cldr.inherited("cldr-numbers-full", "numbers", locale, "numbers", "minimumGroupingDigits")
        data.minimum_grouping = int(minimum) if minimum and minimum.isdigit() else 1
        for key in ("decimal-separator", "group-separator", "grouping"):
            if key in numbers:
                data.texts[key] = numbers[key]

        def own_script(word: str) -> bool:
            # A word in another script than the language's would be misread by its voice.
            return all(ucd.script(ord(ch)) in own_scripts or ucd.script(ord(ch)) in ("Common", "Inherited")
                       for ch in word if ch.isalpha())

        if "decimal-word" in override_texts:
            data.texts["decimal-word"] = override_texts["decimal-word"]
        else:
            for loc in cldr.chain(locale):
                found = cldr.decimal_word(loc, own_script)
                if found:
                    data.texts["decimal-word"] = (found[0], f"rbnf {loc} {found[1]}")
                    break

"""The views of CLDR's JSON packages that the import reads: locales and their
parents, annotations, exemplars, numbers, spell-out rules and plurals."""

from __future__ import annotations

import json
import re
from pathlib import Path

from .messages import InputError
from .packages import CLDR_PACKAGES, package_dir
from .records import PSEUDO_HANGUL, PSEUDO_IDEOGRAPH, PSEUDO_SURROGATE
from .texts import PLURAL_CATEGORIES, decimal_word_of_rule, grouping_of_pattern
from .unicode_set import parse_unicode_set


ENGLISH = "en"


def json_locale(locale: str) -> str:
    """CLDR's JSON names locales with hyphens (zh-Hant-HK); languages.tsv with underscores."""
    return "root" if locale == "root" else locale.replace("_", "-")


def tsv_locale(locale: str) -> str:
    return "root" if locale in ("und", "root") else locale.replace("-", "_")


class Cldr:
    """Resolved views of the CLDR JSON packages, each file read once."""

    def __init__(self, cache: Path) -> None:
        self.cache = cache
        for name in CLDR_PACKAGES:
            if not (package_dir(cache, name) / "package.json").is_file():
                raise InputError(f"{package_dir(cache, name)}: missing; run without --offline to fetch it")
        core = json.loads((package_dir(cache, "cldr-core") / "package.json").read_text(encoding="utf-8"))
        # 48.2.0 is CLDR 48.2; a third number other than 0 is a repackaging.
        major, minor, patch = (core["version"].split(".") + ["0", "0"])[:3]
        self.version = f"{major}.{minor}" if patch == "0" else core["version"]
        self._json: dict[Path, object] = {}
        self.parents = self._load_parents()
        self.likely = self._load_likely()
        self.numbering_systems = self._supplemental("numberingSystems")["numberingSystems"]
        self.plurals = self._supplemental("plurals")["plurals-type-cardinal"]
        self._annotations: dict[str, dict[str, str]] = {}

    def read(self, path: Path):
        if path not in self._json:
            try:
                self._json[path] = json.loads(path.read_text(encoding="utf-8")) if path.is_file() else None
            except (OSError, ValueError) as err:
                raise InputError(f"{path}: {err}") from err
        return self._json[path]

    def _supplemental(self, name: str) -> dict:
        data = self.read(package_dir(self.cache, "cldr-core") / "supplemental" / f"{name}.json")
        if data is None:
            raise InputError(f"{self.cache}: cldr-core has no supplemental/{name}.json")
        return data["supplemental"]

    def main(self, package: str, locale: str, file: str) -> dict | None:
        """The locale's own block of main/<locale>/<file>.json, or None."""
        data = self.read(package_dir(self.cache, package) / "main" / json_locale(locale) / f"{file}.json")
        if data is None:
            return None
        return next(iter(data["main"].values()))

    def has_locale(self, locale: str) -> bool:
        return self.main("cldr-misc-full", locale, "characters") is not None

    def _load_parents(self) -> dict[str, str]:
        table = self._supplemental("parentLocales")["parentLocales"]["parentLocale"]
        return {tsv_locale(k): tsv_locale(v) for k, v in table.items()}

    def _load_likely(self) -> dict[str, str]:
        table = self._supplemental("likelySubtags")["likelySubtags"]
        return {tsv_locale(k): tsv_locale(v) for k, v in table.items()}

    def parent(self, locale: str) -> str | None:
        if locale == "root":
            return None
        if locale in self.parents:
            return self.parents[locale]
        return locale.rsplit("_", 1)[0] if "_" in locale else "root"

    def plural_rules(self, locale: str) -> tuple[dict[str, str], str]:
        """The rules of the locale's plural categories other than "other", without their
        samples, from the nearest locale of its chain that has rules, else from its
        language's (plural rules go by language: sr_Latn's chain leads to root, not sr);
        and that locale."""
        chain = [loc for loc in self.chain(locale) if loc != "root"]
        language = locale.split("_", 1)[0]
        for loc in chain + ([language] if language not in chain else []) + ["root"]:
            rules = self.plurals.get(json_locale(loc))
            if rules is not None:
                found = {}
                for key, rule in rules.items():
                    category = key.removeprefix("pluralRule-count-")
                    if category in PLURAL_CATEGORIES:
                        found[category] = rule.split("@", 1)[0].strip()
                return found, loc
        return {}, "root"

    def chain(self, locale: str) -> list[str]:
        """The locale and its ancestors, nearest first, ending with root."""
        out = []
        loc: str | None = locale
        while loc is not None:
            out.append(loc)
            loc = self.parent(loc)
        return out

    @staticmethod
    def split(locale: str) -> tuple[str, str | None, str | None]:
        parts = locale.split("_")
        lang, script, region = parts[0], None, None
        for p in parts[1:]:
            if len(p) == 4 and p[0].isalpha():
                script = p
            elif region is None:
                region = p
        return lang, script, region

    def maximize(self, locale: str) -> tuple[str, str, str]:
        """Adds the likely script and region (en -> en, Latn, US)."""
        lang, script, region = self.split(locale)
        keys = []
        if script and region:
            keys.append(f"{lang}_{script}_{region}")
        if region:
            keys.append(f"{lang}_{region}")
        if script:
            keys.append(f"{lang}_{script}")
        keys.append(lang)
        for key in keys:
            if key in self.likely:
                l2, s2, r2 = self.split(self.likely[key])
                return lang, script or s2 or "Zzzz", region or r2 or "ZZ"
        return lang, script or "Zzzz", region or "ZZ"

    def _tts(self, package: str, folder: str, locale: str) -> dict[str, str]:
        data = self.read(package_dir(self.cache, package) / folder / json_locale(locale) / "annotations.json")
        if data is None:
            return {}
        entries = next(iter(data.values())).get("annotations", {})
        return {cp: e["tts"][0] for cp, e in entries.items()
                if e.get("tts") and e["tts"][0].strip() and e["tts"][0] != "↑↑↑"}

    def own_annotations(self, locale: str) -> dict[str, str]:
        """The locale's own text-to-speech names; a derived name yields to a direct one."""
        names = self._tts("cldr-annotations-derived-full", "annotationsDerived", locale)
        names.update(self._tts("cldr-annotations-full", "annotations", locale))
        return names

    def annotations(self, locale: str) -> dict[str, str]:
        """Text-to-speech names, keyed by the annotated string, inherited through the parents."""
        if locale not in self._annotations:
            parent = self.parent(locale)
            names = dict(self.annotations(parent)) if parent else {}
            names.update(self.own_annotations(locale))
            self._annotations[locale] = names
        return self._annotations[locale]

    def direct_annotations(self, locale: str) -> dict[str, str]:
        """The text-to-speech names that the locale or its ancestors give directly;
        the derived names (skin tones, keycaps, flags) left out."""
        names: dict[str, str] = {}
        for loc in reversed(self.chain(locale)):
            names.update(self._tts("cldr-annotations-full", "annotations", loc))
        return names

    def annotation_keywords(self, locale: str) -> list[str]:
        """The keywords of the annotations that the locale or its ancestors give
        directly, which often hold the everyday word."""
        out: list[str] = []
        for loc in self.chain(locale):
            data = self.read(package_dir(self.cache, "cldr-annotations-full") / "annotations"
                             / json_locale(loc) / "annotations.json")
            if data is not None:
                for entry in next(iter(data.values())).get("annotations", {}).values():
                    out += [k for k in entry.get("default", []) if k != "↑↑↑"]
        return out

    def currency_names(self, locale: str) -> list[str]:
        """The names of the currencies in the locale and its ancestors ("thailändsk baht")."""
        out: list[str] = []
        for loc in self.chain(locale):
            block = ((self.main("cldr-numbers-full", loc, "currencies") or {}).get("numbers") or {})
            for entry in (block.get("currencies") or {}).values():
                out += [v for k, v in entry.items() if k.startswith("displayName") and v != "↑↑↑"]
        return out

    def direct_count(self, locale: str) -> int:
        """How many characters and sequences the locale names directly, inheritance
        included; derived names (skin tones, keycaps) do not count."""
        return len(self.direct_annotations(locale))

    def annotation_locales(self) -> list[str]:
        folder = package_dir(self.cache, "cldr-annotations-full") / "annotations"
        return sorted(tsv_locale(p.name) for p in folder.iterdir()
                      if p.is_dir() and p.name not in ("root", "und"))

    def inherited(self, package: str, file: str, locale: str, *keys: str, blank: bool = False):
        """The first value found at keys in the locale or its ancestors; with blank, a
        value of white space only (a no-break space as the group separator) counts."""
        for loc in self.chain(locale):
            block = self.main(package, loc, file)
            for key in keys:
                if not isinstance(block, dict):
                    break
                block = block.get(key)
            if isinstance(block, str) and (block.strip() or (blank and block)) and block != "↑↑↑":
                return block
        return None

    def exemplars(self, locale: str, kind: str) -> tuple[set[str], list[str]]:
        """Exemplar characters of one kind (exemplarCharacters, auxiliary, index, numbers,
        punctuation, ...). They decide only what a file covers, never what anything is called."""
        text = self.inherited("cldr-misc-full", "characters", locale, "characters", kind)
        if text is None:
            return set(), []
        return parse_unicode_set(text, f"main/{json_locale(locale)}/characters.json ({kind})")

    def pseudo_names(self, locale: str) -> dict[int, str]:
        """Names for groups of characters that CLDR labels in the language."""
        names = {}
        han = self.inherited("cldr-misc-full", "characterLabels", locale, "characterLabels", "han_characters")
        if han:
            names[PSEUDO_IDEOGRAPH] = han
        hangul = self.inherited("cldr-localenames-full", "scripts", locale, "localeDisplayNames", "scripts", "Hang")
        if hangul:
            names[PSEUDO_HANGUL] = hangul
        emoji = self.inherited("cldr-misc-full", "characterLabels", locale, "characterLabels", "emoji")
        if emoji:
            names[PSEUDO_SURROGATE] = emoji
        return names

    def number_digits(self, locale: str) -> set[str]:
        """The digits of the locale's default and native numbering systems."""
        out: set[str] = set()
        block = None
        for loc in self.chain(locale):
            block = (self.main("cldr-numbers-full", loc, "numbers") or {}).get("numbers")
            if block:
                break
        if not block:
            return out
        systems = [block.get("defaultNumberingSystem")] + \
            [v for k, v in (block.get("otherNumberingSystems") or {}).items() if k == "native"]
        for system in systems:
            entry = self.numbering_systems.get(system or "", {})
            if entry.get("_type") == "numeric":
                out.update(entry.get("_digits", ""))
        return out

    def digit_words(self, locale: str) -> dict[int, str]:
        """Words for the digits 0..9 from the locale's own spell-out rules."""
        data = self.read(package_dir(self.cache, "cldr-rbnf") / "rbnf" / f"{json_locale(locale)}.json")
        if data is None:
            return {}
        groups = data.get("rbnf", {}).get("rbnf", {})
        rulesets = {}
        for name, rules in (groups.get("SpelloutRules") or {}).items():
            if not name.startswith("%"):
                continue  # _rbnfRulesFile and other notes about the rules
            table = {}
            for value, text in rules:
                if value.isdigit():
                    table[int(value)] = text.strip()
            rulesets[name.lstrip("%")] = table

        def resolve(ruleset: str, n: int, depth: int = 0) -> str | None:
            rules = rulesets.get(ruleset)
            if not rules or depth > 4:
                return None
            bases = [b for b in rules if b <= n]
            if not bases:
                return None
            base = max(bases)
            text = rules[base].rstrip(";").strip()
            m = re.fullmatch(r"=%+([\w-]+)=", text)
            if m:
                return resolve(m.group(1), n, depth + 1)
            if base != n:
                return None
            text = re.sub(r"\[[^\]]*\]", "", text).lstrip("'").strip()
            if not text or re.search(r"[=→←%$#<>]", text):
                return None
            return text

        for ruleset in ("spellout-numbering", "spellout-cardinal",
                        *sorted(r for r in rulesets if r.startswith("spellout-cardinal"))):
            words = {n: resolve(ruleset, n) for n in range(10)}
            if all(words.values()):
                return words  # type: ignore[return-value]
        return {}

    def decimal_word(self, locale: str, accept=lambda word: True) -> tuple[str, str] | None:
        """The word the locale's own spell-out rules read between the whole part and
        the fraction read digit by digit ("x.x": "<< point >>"), with its rule set:
        the first that accept takes."""
        data = self.read(package_dir(self.cache, "cldr-rbnf") / "rbnf" / f"{json_locale(locale)}.json")
        if data is None:
            return None
        rulesets = {name.lstrip("%"): rules
                    for name, rules in (data.get("rbnf", {}).get("rbnf", {}).get("SpelloutRules") or {}).items()
                    if name.startswith("%")}
        for ruleset in ("spellout-numbering", "spellout-cardinal",
                        *sorted(r for r in rulesets if r.startswith("spellout-cardinal"))):
            for value, text in rulesets.get(ruleset, []):
                if value == "x.x":
                    word = decimal_word_of_rule(text)
                    if word and accept(word):
                        return word, ruleset
        return None

    def number_texts(self, locale: str) -> dict[str, tuple[str, str]]:
        """The separators and the grouping of the locale's default numbering system,
        each with where it came from: decimal-separator, group-separator (texts) and
        grouping ("3 3")."""
        out: dict[str, tuple[str, str]] = {}
        system = self.inherited("cldr-numbers-full", "numbers", locale, "numbers", "defaultNumberingSystem")
        if system is None:
            return out
        for key, field_ in (("decimal-separator", "decimal"), ("group-separator", "group")):
            value = self.inherited("cldr-numbers-full", "numbers", locale, "numbers",
                                   f"symbols-numberSystem-{system}", field_, blank=True)
            if value:
                out[key] = (value, f"numbers ({system})")
        pattern = self.inherited("cldr-numbers-full", "numbers", locale, "numbers",
                                 f"decimalFormats-numberSystem-{system}", "standard")
        sizes = grouping_of_pattern(pattern) if pattern else None
        if sizes:
            out["grouping"] = (f"{sizes[0]} {sizes[1]}", f"numbers ({system}: {pattern})")
        return out

    def english_display_name(self, locale: str) -> str:
        lang, script, region = self.split(locale)

        def look(file: str, code: str) -> str:
            block = (self.main("cldr-localenames-full", ENGLISH, file) or {}).get("localeDisplayNames", {})
            return block.get(file, {}).get(code, code)

        base = look("languages", lang)
        extras = [look("scripts", script)] if script else []
        if region:
            extras.append(look("territories", region))
        return f"{base} ({', '.join(extras)})" if extras else base

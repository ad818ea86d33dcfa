"""The language's texts for the reading options: which a source gives, what
is wrong with one, and the decimal word and the grouping that CLDR's rules give."""

from __future__ import annotations

import re


# The plural categories of CLDR, in the order in which their rules are tried;
# "other" takes what no rule takes.
PLURAL_CATEGORIES = ("zero", "one", "two", "few", "many")
# The language's texts, in the order a source gives them.
TEXT_KEYS = ("repeat-template",) + tuple(
    key for category in PLURAL_CATEGORIES
    for key in (f"plural {category}", f"repeat-template-{category}")) + (
    "decimal-separator", "decimal-word", "group-separator", "grouping")
# A counted run of one symbol where the language gives no template: CLDR has none.
DEFAULT_REPEAT_TEMPLATE = "{count} {name}"


def text_problem(key: str, value: str) -> str | None:
    """What is wrong with one of the language's texts, or None."""
    if key == "grouping":
        sizes = value.split()
        if len(sizes) != 2 or not all(s.isdigit() and len(s) == 1 and s != "0" for s in sizes):
            return "grouping takes two group sizes 1..9, e.g. `grouping 3 3`"
        return None
    if not value:
        return f"{key} is empty"
    if key.startswith("plural "):
        return None if value.isascii() else f"{key}: a plural rule is ASCII"
    if key.startswith("repeat-template"):
        for part in ("{count}", "{name}"):
            if value.count(part) != 1:
                return f"{key} must hold {part} exactly once: {value!r}"
    return None


def decimal_word_of_rule(text: str) -> str | None:
    """The word of a spell-out rule for decimals ("<< point >>;" -> "point"), or None
    where the rule reads no plain word between the two digit readings: a
    plural choice, an optional word, a fraction reading (a named rule set on
    the right) or a sign rather than a word."""
    text = text.strip().rstrip(";").strip()
    if "$(" in text or "[" in text or "=" in text:
        return None
    left = re.compile(r"[←<](%%?[\w-]+)?[←<]")
    right = re.compile(r"[→>](%%?[\w-]+)?[→>]{1,2}")
    rights = right.findall(text)
    if len(left.findall(text)) != 1 or len(rights) != 1 or rights[0]:
        return None
    word = right.sub(" ", left.sub(" ", text))
    # Zero-width spaces and other format marks part words in some scripts.
    word = " ".join("".join(ch for ch in word if not 0x200B <= ord(ch) <= 0x200F).split())
    if not word or not any(ch.isalpha() for ch in word) or re.search(r"[%#$←→<>]", word):
        return None
    return word


def grouping_of_pattern(pattern: str) -> tuple[int, int] | None:
    """The primary and secondary group sizes of a decimal pattern
    ("#,##0.###" -> 3 3, "#,##,##0.###" -> 3 2); None without grouping."""
    whole = pattern.split(";", 1)[0].split(".", 1)[0]
    whole = "".join(ch for ch in whole if ch in "#0,@")
    groups = whole.split(",")
    if len(groups) < 2 or not all(groups[1:]):
        return None
    primary = len(groups[-1])
    secondary = len(groups[-2]) if len(groups) > 2 else primary
    if not (1 <= primary <= 9 and 1 <= secondary <= 9):
        return None
    return primary, secondary

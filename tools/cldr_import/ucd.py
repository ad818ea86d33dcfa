"""The Unicode Character Database: the properties of the BMP that
classification and naming need."""

from __future__ import annotations

import bisect
import re
from dataclasses import dataclass
from pathlib import Path

from .messages import InputError


DEFAULT_UCD = Path("/usr/share/unicode")

# ISO 15924 codes that stand for several UCD scripts at once.
SCRIPT_UNIONS = {
    "Jpan": ["Hira", "Kana", "Hani"],
    "Kore": ["Hang", "Hani"],
    "Hans": ["Hani"],
    "Hant": ["Hani"],
    "Hanb": ["Hani", "Bopo"],
}

# Forms that are only a wider, narrower, smaller, vertical or non-breaking variant of another
# character take that character's class.
VARIANT_TAGS = {"<wide>", "<narrow>", "<small>", "<vertical>", "<noBreak>"}


@dataclass
class CharProps:
    category: str
    name: str
    decomposition: str
    digit: int | None
    upper: int | None
    lower: int | None


class Ucd:
    """The BMP part of the UCD that classification and naming need."""

    def __init__(self, root: Path) -> None:
        self.root = root
        self.version = self._version()
        self.chars: dict[int, CharProps] = {}
        self._load_unicode_data()
        self.script_starts, self.script_ranges = self._load_ranges("Scripts.txt")
        self.sentence_terminal = self._load_property("Sentence_Terminal")
        self.terminal_punctuation = self._load_property("Terminal_Punctuation")
        self.script_aliases = self._load_script_aliases()
        self.shared_punctuation = self._load_shared_punctuation()

    def _open(self, name: str):
        path = self.root / name
        try:
            return open(path, encoding="utf-8")
        except OSError as err:
            raise InputError(f"{path}: {err.strerror}; install unicode-data or pass --ucd") from err

    def _version(self) -> str:
        with self._open("Scripts.txt") as f:
            m = re.match(r"# Scripts-([0-9.]+)\.txt", f.readline())
        if not m:
            raise InputError(f"{self.root / 'Scripts.txt'}: no version in the first line")
        return m.group(1)

    def _load_unicode_data(self) -> None:
        first = None
        with self._open("UnicodeData.txt") as f:
            for line in f:
                fields = line.rstrip("\n").split(";")
                code = int(fields[0], 16)
                if code > 0xFFFF:
                    break
                name = fields[1]
                if name.endswith(", First>"):
                    first = code
                    continue
                if name.endswith(", Last>") and first is not None:
                    props = self._props(fields, name[1:-7])
                    for c in range(first, code + 1):
                        self.chars[c] = props
                    first = None
                    continue
                if name == "<control>" and fields[10]:
                    name = fields[10]
                self.chars[code] = self._props(fields, name)

    @staticmethod
    def _props(fields: list[str], name: str) -> CharProps:
        return CharProps(
            category=fields[2],
            name=name,
            decomposition=fields[5],
            digit=int(fields[6]) if fields[6] else None,
            upper=int(fields[12], 16) if fields[12] else None,
            lower=int(fields[13], 16) if fields[13] else None,
        )

    def _ranges(self, name: str):
        with self._open(name) as f:
            for line in f:
                line = line.split("#", 1)[0].strip()
                if not line:
                    continue
                cps, value = (p.strip() for p in line.split(";", 1))
                lo, _, hi = cps.partition("..")
                yield int(lo, 16), int(hi or lo, 16), value

    def _load_ranges(self, name: str):
        ranges = sorted(self._ranges(name))
        return [r[0] for r in ranges], ranges

    def _load_property(self, prop: str) -> set[int]:
        members: set[int] = set()
        for lo, hi, value in self._ranges("PropList.txt"):
            if value == prop:
                members.update(range(lo, min(hi, 0xFFFF) + 1))
        return members

    def _load_script_aliases(self) -> dict[str, str]:
        """Maps ISO 15924 codes (Latn) to UCD script values (Latin)."""
        aliases = {}
        with self._open("PropertyValueAliases.txt") as f:
            for line in f:
                parts = [p.strip() for p in line.split("#", 1)[0].split(";")]
                if len(parts) >= 3 and parts[0] == "sc":
                    aliases[parts[1]] = parts[2]
        return aliases

    def _load_shared_punctuation(self) -> dict[int, set[str]]:
        """Punctuation that several scripts share (the danda, the Arabic comma,
        the ideographic full stop), with the scripts that use it."""
        out: dict[int, set[str]] = {}
        for lo, hi, value in self._ranges("ScriptExtensions.txt"):
            scripts = {self.script_aliases.get(v, v) for v in value.split()}
            for code in range(lo, min(hi, 0xFFFF) + 1):
                if self.category(code).startswith("P"):
                    out[code] = scripts
        return out

    def props(self, code: int) -> CharProps:
        return self.chars.get(code) or CharProps("Cn", f"U+{code:04X}", "", None, None, None)

    def category(self, code: int) -> str:
        return self.props(code).category

    def script(self, code: int) -> str:
        i = bisect.bisect_right(self.script_starts, code) - 1
        if i >= 0:
            lo, hi, value = self.script_ranges[i]
            if lo <= code <= hi:
                return value
        return "Unknown"

    def scripts_of(self, iso_code: str) -> set[str]:
        return {self.script_aliases.get(c, c) for c in SCRIPT_UNIONS.get(iso_code, [iso_code])}

    def spoken_name(self, code: int) -> str:
        """The character's UCD name as a last resort: lower case, as it would be spoken."""
        return self.props(code).name.lower()

    def variant_base(self, code: int) -> int | None:
        tag, _, rest = self.props(code).decomposition.partition(" ")
        if tag in VARIANT_TAGS and rest and " " not in rest:
            return int(rest, 16)
        return None

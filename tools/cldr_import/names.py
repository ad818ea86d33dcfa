"""Names as the sources and the override files write them: in double quotes,
with \\u escapes where a character would not stay legible."""

from __future__ import annotations

import re

from .ucd import Ucd


# Escaped in names so that invisible characters stay legible; combining marks
# only where they open a name and have no base to sit on.
ESCAPED_CATEGORIES = {"Cc", "Cf", "Cs", "Co", "Cn", "Zl", "Zp"}
MARK_CATEGORIES = {"Mn", "Me", "Mc"}
NAME_RE = re.compile(r'"((?:[^"\\]|\\.)*)"')


def escape_name(name: str, ucd: Ucd) -> str:
    if (name.isprintable() and '"' not in name and "\\" not in name and max(name, default=" ") <= "\uffff"
            and (not name or ucd.category(ord(name[0])) not in MARK_CATEGORIES)):
        return f'"{name}"'  # nothing to escape: the common case, quickly
    out = []
    leading_marks = True  # every character so far is a combining mark
    for ch in name:
        code = ord(ch)
        category = ucd.category(code) if code <= 0xFFFF else "Cn"
        if ch in '"\\':
            out.append("\\" + ch)
        elif code > 0xFFFF:
            hi, lo = divmod(code - 0x10000, 0x400)
            out.append(f"\\u{0xD800 + hi:04X}\\u{0xDC00 + lo:04X}")
        elif (category in ESCAPED_CATEGORIES or (category == "Zs" and ch != " ")
              or (category in MARK_CATEGORIES and leading_marks)):
            out.append(f"\\u{code:04X}")
        else:
            out.append(ch)
        leading_marks = leading_marks and category in MARK_CATEGORIES
    return '"' + "".join(out) + '"'


def unescape_name(raw: str, where: str) -> str:
    out = []
    i = 0
    while i < len(raw):
        ch = raw[i]
        if ch != "\\":
            out.append(ch)
            i += 1
            continue
        nxt = raw[i + 1:i + 2]
        if nxt in ('"', "\\"):
            out.append(nxt)
            i += 2
        elif nxt == "u" and re.fullmatch(r"[0-9A-Fa-f]{4}", raw[i + 2:i + 6]):
            out.append(chr(int(raw[i + 2:i + 6], 16)))
            i += 6
        else:
            raise ValueError(f"{where}: bad escape \\{nxt} in name")
    # Pairs written as two \u units become one character again.
    return "".join(out).encode("utf-16-le", "surrogatepass").decode("utf-16-le", "replace")

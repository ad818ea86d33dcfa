"""CLDR's exemplar sets, written as Unicode sets."""

from __future__ import annotations

import re

from .messages import InputError


def parse_unicode_set(text: str, where: str) -> tuple[set[str], list[str]]:
    """Reads a CLDR exemplar set such as "[a b {ch} \\- \\u0301 가-힣]".

    Returns the single characters and, separately, the multi-character strings.
    """
    text = text.strip()
    if not (text.startswith("[") and text.endswith("]")):
        raise InputError(f"{where}: exemplar set is not enclosed in [ ]: {text[:40]!r}")
    body = text[1:-1]
    i = 0
    chars: set[str] = set()
    strings: list[str] = []
    pending: str | None = None
    range_open = False

    def read_one() -> str:
        nonlocal i
        ch = body[i]
        if ch != "\\":
            i += 1
            return ch
        if i + 1 >= len(body):
            raise InputError(f"{where}: exemplar set ends in a lone backslash")
        kind = body[i + 1]
        if kind == "u":
            value, i = body[i + 2:i + 6], i + 6
        elif kind == "U":
            value, i = body[i + 2:i + 10], i + 10
        elif kind == "x" and body[i + 2:i + 3] == "{":
            end = body.index("}", i)
            value, i = body[i + 3:end], end + 1
        else:
            i += 2
            return kind
        try:
            return chr(int(value, 16))
        except ValueError as err:
            raise InputError(f"{where}: bad escape \\{kind}{value} in exemplar set") from err

    while i < len(body):
        ch = body[i]
        if ch.isspace():
            i += 1
            continue
        if ch == "[":
            raise InputError(f"{where}: nested sets or properties in exemplars are not supported")
        if ch == "{":
            end = body.find("}", i)
            if end < 0:
                raise InputError(f"{where}: unclosed {{ in exemplar set")
            inner = body[i + 1:end]
            i = end + 1
            text_ = re.sub(r"\\u([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), inner)
            text_ = re.sub(r"\\(.)", r"\1", text_)
            if len(text_) == 1:
                chars.add(text_)
            else:
                strings.append(text_)
            continue
        if ch == "-" and pending is not None:
            range_open = True
            i += 1
            continue
        item = read_one()
        if range_open:
            chars.update(chr(c) for c in range(ord(pending), ord(item) + 1))
            pending, range_open = None, False
            continue
        chars.add(item)
        pending = item
    if range_open:
        raise InputError(f"{where}: exemplar range without an end")
    return chars, strings

"""The records that only the reading options use: the characters above U+FFFF
and the sequences of code points that CLDR names in the language."""

from __future__ import annotations

from .messages import warn
from .records import FLAG_NAME, PSEUDO_CODES, LanguageData, Record


# The class of the characters above U+FFFF and the sequences that CLDR names:
# other symbols (So), named from level 1, as the emoji of the BMP (U+263A,
# U+2665, U+2702) are.  The high surrogates keep class 10, so that with the
# reading options off an emoji still passes whole at the fixed levels.
EMOJI_CLASS = 8
VARIATION_SELECTOR_EMOJI = 0xFE0F


def sequence_code_ok(code: int) -> bool:
    """A code point that a sequence may hold: no surrogate unit, pseudo-code or U+FE0F."""
    return (code <= 0x10FFFF and not 0xD800 <= code <= 0xDFFF and code not in PSEUDO_CODES
            and code != VARIATION_SELECTOR_EMOJI)


def add_sequences(data: LanguageData, tts: dict[str, str]) -> None:
    """The records of characters above U+FFFF and of sequences, by their CLDR names in
    the language (none where it has no name); a key that another gives once U+FE0F
    is left out is dropped, and counted in dropped_keys."""
    locale = data.language.locale
    # Keys as CLDR writes them come before any that differ only by U+FE0F, which the
    # matcher skips, so that a duplicate drops the same key on every run.
    for key, name in sorted(tts.items(), key=lambda kv: ("\ufe0f" in kv[0], kv[0])):
        codes = tuple(ord(c) for c in key if c != "\ufe0f")
        if len(codes) == 1:
            code = codes[0]
            if code <= 0xFFFF or code in PSEUDO_CODES:
                # The BMP has its records already; a pseudo-code is not a character.
                data.dropped_keys += len(key) > 1
                continue
            if code in data.records:
                data.dropped_keys += 1
                continue
            data.records[code] = Record(code, EMOJI_CLASS, FLAG_NAME, (name,))
            data.code_points += 1
        elif len(codes) > 1:
            if any(not sequence_code_ok(c) for c in codes):
                warn(f"{locale}: CLDR key {' '.join(f'U+{c:04X}' for c in codes)} cannot be a sequence")
                continue
            if codes in data.sequences:
                data.dropped_keys += 1
                continue
            data.sequences[codes] = Record(codes[0], EMOJI_CLASS, FLAG_NAME, (name,))

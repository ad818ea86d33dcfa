"""Long texts in pieces, cut and joined as ``udt convert`` cuts and joins a
long line, so that a conversion needs a bounded room whatever the length of
the text, and gives what ``udt convert`` gives for the same line.

A piece holds at most ``limit`` UTF-16 units: it is cut just after the last
run of blanks (U+0020) that ends in the second half of the limit, or in a
stretch without one at the limit, never inside a surrogate pair.  Before
the next piece the last unit of this one is converted again and its items
left out, with a digit before it where digits go in pairs and the piece
leaves a pair open, so that the engine starts the next piece as the whole
text would go on.  A piece that gives more than MOST_ITEMS items is
converted in halves.  The engine does the converting; this module only
decides where to cut and which items to leave out.
"""
from __future__ import annotations

import time
from typing import TYPE_CHECKING, Callable, Optional

if TYPE_CHECKING:
    from . import Reader

#: The most units converted in one call, as udt convert's default --piece.
PIECE_UNITS = 32768
#: A piece that gives more items than this is converted in halves.
MOST_ITEMS = 1 << 20

_BLANK = b" \x00"  # U+0020 as UTF-16-LE
_MARKED = 2  # the attribute of a marked item


def first_piece_length(units: bytes, limit: int) -> int:
    """The length in units of the first piece of units (UTF-16-LE bytes),
    at most limit (limit >= 2): all of them when they fit; else just after
    the last run of blanks that ends in the second half of the limit; else
    limit itself, one less where that would split a surrogate pair."""
    size = len(units) // 2
    if size <= limit:
        return size
    # A blank at unit k = end - 1, for end in (limit // 2, limit], that the
    # next unit does not continue.
    low = 2 * (limit // 2)
    high = 2 * limit
    while True:
        at = units.rfind(_BLANK, low, high)
        if at < 0:
            break
        if at % 2 == 0 and units[at + 2:at + 4] != _BLANK:
            return at // 2 + 1
        high = at + 1
    last = units[2 * limit - 2] | units[2 * limit - 1] << 8
    after = units[2 * limit] | units[2 * limit + 1] << 8
    splits_pair = 0xD800 <= last <= 0xDBFF and 0xDC00 <= after <= 0xDFFF
    return limit - 1 if splits_pair else limit


def incomplete_utf8_tail(data: bytes) -> int:
    """The number of bytes at the end of data that begin a UTF-8 sequence
    without finishing it (0..3): what a reader keeps for its next block."""
    size = len(data)
    for back in range(1, min(3, size) + 1):
        byte = data[size - back]
        if byte & 0xC0 == 0x80:
            continue
        length = (2 if byte & 0xE0 == 0xC0 else 3 if byte & 0xF0 == 0xE0 else
                  4 if byte & 0xF8 == 0xF0 else 1)
        return back if length > back else 0
    return 0


class Piece:
    """One converted piece: its own units (UTF-16-LE bytes), and the items
    of the prefix and the piece, of which those from ``first`` on are the
    piece's.  The items and positions are views of the reader's room, good
    until the reader converts again."""

    __slots__ = ("text", "prefix_units", "first", "count", "last", "_items", "_positions")

    def __init__(self, text: bytes, prefix_units: int, first: int, count: int, last: bool,
                 items: memoryview, positions: Optional[memoryview]) -> None:
        self.text = text
        self.prefix_units = prefix_units  #: the units converted before the piece's own
        self.first = first                #: the first of the piece's items
        self.count = count                #: the items of prefix and piece
        self.last = last                  #: whether the piece ends its text
        self._items = items
        self._positions = positions

    @property
    def shown(self) -> int:
        """The number of the piece's own items."""
        return self.count - self.first

    def unit_bytes(self) -> bytes:
        """The units of the piece's items, UTF-16-LE."""
        return self._items.cast("H")[4 * self.first:4 * self.count:4].tobytes()

    def units(self) -> memoryview:
        """The unit of each of the piece's items."""
        return self._items.cast("H")[4 * self.first:4 * self.count:4]

    def attributes(self) -> memoryview:
        """The attribute of each of the piece's items."""
        return self._items.cast("i")[2 * self.first + 1:2 * self.count:2]

    def has_marks(self) -> bool:
        """Whether any of the piece's items is marked (attribute 2)."""
        # The low halves of the attributes rule most pieces out at once.
        low = self._items.cast("H")[4 * self.first + 2:4 * self.count:4].tobytes()
        return low.find(b"\x02\x00") >= 0 and _MARKED in self.attributes().tolist()

    def positions(self) -> memoryview:
        """For each of the piece's items, the index of the unit it came from
        in the prefix and the piece together."""
        if self._positions is None:
            raise ValueError("the piece was converted without positions")
        return self._positions.cast("I")[self.first:self.count]


Emit = Callable[[Piece], None]


class PieceConverter:
    """Converts texts of any length with a reader, piece by piece.

    take() converts the pieces of a text's units that more than a piece
    follows, and removes them; finish() converts the rest as the text's last
    piece.  Each converted piece goes to emit, with positions when they were
    asked for.
    """

    def __init__(self, reader: "Reader", limit: int = PIECE_UNITS,
                 positions: bool = False) -> None:
        if limit < 2:
            raise ValueError(f"a piece holds at least 2 units, not {limit}")
        self._reader = reader
        self._limit = limit
        self._with_positions = positions
        self._prefix = b""
        self._drop = 0
        self._probe: Optional[bytes] = None
        #: The seconds spent in the engine's calls.
        self.engine_seconds = 0.0

    def reset(self) -> None:
        """Forgets the text: the next piece begins a new one."""
        self._prefix = b""
        self._drop = 0

    def take(self, units: bytearray, emit: Emit) -> None:
        """Converts and removes the pieces at the front of units while more
        than a piece is left."""
        while len(units) > 2 * self._limit:
            length = first_piece_length(units, self._limit)
            piece = bytes(units[:2 * length])
            del units[:2 * length]
            self._convert(piece, False, emit)

    def finish(self, units: bytearray, emit: Emit) -> None:
        """Converts the rest of units as the last piece of the text."""
        self.take(units, emit)
        piece = bytes(units)
        units.clear()
        self._convert(piece, True, emit)
        self.reset()

    def _count(self, units: bytes) -> int:
        started = time.perf_counter()
        count = self._reader._count(units)
        self.engine_seconds += time.perf_counter() - started
        return count

    def _convert(self, piece: bytes, last: bool, emit: Emit) -> None:
        text = self._prefix + piece
        count = self._count(text)
        if count > MOST_ITEMS and len(piece) >= 2 * 64:
            # Too many items for one call: the piece goes in halves.
            half = first_piece_length(piece, len(piece) // 4)
            self._convert(piece[:2 * half], False, emit)
            self._convert(piece[2 * half:], last, emit)
            return
        started = time.perf_counter()
        items, positions = self._reader._fill(text, count, self._with_positions)
        self.engine_seconds += time.perf_counter() - started
        emit(Piece(piece, len(self._prefix) // 2, self._drop, count, last, items, positions))
        if not last:
            self._continue_after(text, piece[-2:], count)

    def _continue_after(self, text: bytes, last_unit: bytes, count: int) -> None:
        """The prefix of the next piece: the last unit of this one, and, where
        digits go in pairs and the text so far leaves a pair open while that
        unit alone does not (or the other way round), a digit before it."""
        prefix = last_unit
        probe = self._probe_digit()
        if probe:
            open_in_text = self._count(text + probe) - count == 2
            open_in_prefix = self._count(prefix + probe) - self._count(prefix) == 2
            if open_in_text != open_in_prefix:
                prefix = probe + prefix
        self._prefix = prefix
        self._drop = self._count(prefix)

    def _probe_digit(self) -> bytes:
        """A unit the engine reads as a digit in pairs under the reader's
        settings (one item alone, three for two of it), the ASCII digits
        tried first; none when digits do not go in pairs."""
        if self._reader.numbers != 2:
            return b""
        if self._probe is None:
            self._probe = b""
            candidates = [*range(0x30, 0x3A), *range(1, 0x30), *range(0x3A, 0xD800),
                          *range(0xE000, 0x10000)]
            for code in candidates:
                unit = code.to_bytes(2, "little")
                if self._count(unit) == 1 and self._count(unit + unit) == 3:
                    self._probe = unit
                    break
        return self._probe

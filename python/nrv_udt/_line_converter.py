"""The lines of python -m nrv_udt: the input read in blocks, and each line
converted and printed as udt convert converts and prints it, in its text,
JSON, item and position forms."""
from __future__ import annotations

import os
import sys
from typing import BinaryIO, Iterator, List, Optional, Sequence

from ._command_line import PROGRAM
from ._engine import Reader
from ._pieces import PIECE_UNITS, Piece, PieceConverter, incomplete_utf8_tail
from ._status import UdtError
from ._values import ATTRIBUTE_MARKED

READ_BLOCK = 65536
OUTPUT_BLOCK = 1 << 20


def json_string(units: Sequence[int]) -> str:
    """A JSON string of UTF-16 units: pairs as characters, lone surrogates
    and control characters as \\u escapes."""
    out = ['"']
    i = 0
    while i < len(units):
        unit = units[i]
        if 0xD800 <= unit <= 0xDBFF and i + 1 < len(units) and 0xDC00 <= units[i + 1] <= 0xDFFF:
            out.append(chr(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)))
            i += 2
            continue
        if unit in (0x22, 0x5C):
            out.append("\\" + chr(unit))
        elif unit < 0x20 or 0xD800 <= unit <= 0xDFFF:
            out.append(f"\\u{unit:04X}")
        else:
            out.append(chr(unit))
        i += 1
    out.append('"')
    return "".join(out)


def input_blocks(words: List[str], file: Optional[str]) -> Iterator[bytes]:
    """The input in blocks of at most READ_BLOCK bytes, each given as soon as
    it has been read: a block from a pipe holds what had arrived."""
    if words:
        data = os.fsencode(" ".join(words))
        for start in range(0, len(data), READ_BLOCK):
            yield data[start:start + READ_BLOCK]
        return
    if file is not None and file != "-":
        if os.path.isdir(file):
            raise UdtError(1, f"{file}: is a folder, not a file")
        try:
            stream: BinaryIO = open(file, "rb")
        except OSError:
            missing = not os.path.exists(file)
            raise UdtError(1, f"{file}: no such file" if missing else f"{file}: cannot be read") \
                from None
        name = file
    else:
        stream = sys.stdin.buffer
        name = "standard input"
    with stream:
        while True:
            try:
                block = stream.read1(READ_BLOCK)
            except OSError:
                raise UdtError(1, f"{name} cannot be read") from None
            if not block:
                return
            yield block


class Converter:
    """Lines in, converted lines out, as udt convert converts them: a line
    longer than a piece goes piece by piece as it is read, and a bad line is
    reported at its first fault."""

    def __init__(self, reader: Reader, form: str, colour: bool, input_name: str,
                 out: BinaryIO, piece_units: int = PIECE_UNITS) -> None:
        self.form = form
        self.open_mark, self.close_mark = (b"\x1b[7m", b"\x1b[27m") if colour else (b"[", b"]")
        self.input_name = input_name
        self.out = out
        self.held: List[bytes] = []
        self.held_bytes = 0
        self.with_positions = form in ("json", "positions", "items_positions")
        self.pieces = PieceConverter(reader, piece_units, self.with_positions)
        self.lines = self.bad_lines = self.units_in = self.items_out = 0
        # The line being read.
        self.pending = b""  # the start of a UTF-8 sequence that a block cut
        self.units = bytearray()  # its units not yet converted, UTF-16-LE
        self.line_bytes = 0
        self.line_bad = False
        self.pieces_in_line = 0
        self.piece_bytes_before = 0  # the bytes of the line's pieces before the next one

    @property
    def engine_seconds(self) -> float:
        return self.pieces.engine_seconds

    def feed(self, data: bytes) -> None:
        """Takes the next bytes of the input; lines may run across calls."""
        start = 0
        while start < len(data):
            newline = data.find(b"\n", start)
            end = len(data) if newline < 0 else newline
            self.take(data[start:end], newline >= 0)
            if newline >= 0:
                self.end_line()
            start = end + 1

    def finish(self) -> None:
        """The end of the input: a last line without a line end."""
        if self.pending:
            rest, self.pending = self.pending, b""
            self.take(rest, True)
        if self.line_bytes > 0 or self.units or self.line_bad:
            self.end_line()
        self.write()

    def write(self) -> None:
        """What is converted goes out, as before the input may keep us waiting."""
        if self.held:
            self.out.write(b"".join(self.held))
            self.held.clear()
            self.held_bytes = 0
        self.out.flush()

    def put(self, data: bytes) -> None:
        self.held.append(data)
        self.held_bytes += len(data)
        if self.held_bytes >= OUTPUT_BLOCK:
            self.write()

    def take(self, data: bytes, line_end: bool) -> None:
        """The bytes of one line, or of its part up to the end of a block."""
        if self.line_bad:
            return
        if self.pending:
            data, self.pending = self.pending + data, b""
        if not line_end:
            tail = incomplete_utf8_tail(data)
            if tail:
                data, self.pending = data[:-tail], data[-tail:]
        # The units up to the first fault, a bad sequence or a NUL,
        # whichever comes first.
        fault = None
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError as error:
            text = data[:error.start].decode("utf-8")
            fault = f"invalid UTF-8 at column {self.line_bytes + error.start + 1}"
        nul = text.find("\0")
        if nul >= 0:
            fault = (f"a NUL character at column {self.line_bytes + data.index(0) + 1}, which "
                     "would end the text for the library")
            text = text[:nul]
        self.units += text.encode("utf-16-le")
        # The pieces go out as soon as more than a piece follows their start.
        self.pieces.take(self.units, self.piece)
        if fault is not None:
            return self.reject(fault)
        self.line_bytes += len(data)

    def reject(self, fault: str) -> None:
        sys.stderr.write(f"{PROGRAM}: {self.input_name}:{self.lines + 1}: {fault}\n")
        sys.stderr.flush()
        self.line_bad = True
        self.bad_lines += 1
        self.pending = b""
        self.units.clear()

    def end_line(self) -> None:
        if not self.line_bad:
            if self.units[-2:] == b"\r\0":
                del self.units[-2:]
            self.pieces.finish(self.units, self.piece)
        elif self.pieces_in_line > 0 and self.form == "text":
            # The pieces before the fault are out already; their line ends.
            self.put(b"\n")
        self.lines += 1
        self.pieces.reset()
        self.units.clear()
        self.line_bytes = 0
        self.line_bad = False
        self.pieces_in_line = 0
        self.piece_bytes_before = 0

    def piece(self, piece: Piece) -> None:
        """Prints a converted piece of the current line; the last piece of a
        line ends its output line."""
        self.units_in += len(piece.text) // 2
        self.items_out += piece.shown
        if self.form == "text":
            rendered = self.rendered(piece)
            self.put(rendered + b"\n" if piece.last else rendered)
        else:
            self.put(self.listed(piece).encode("utf-8"))
        self.pieces_in_line += 1

    def rendered(self, piece: Piece) -> bytes:
        """The piece's items as UTF-8, each run of marked items between the
        marks; a pair of one mark is one character, any other surrogate
        U+FFFD."""
        units = piece.unit_bytes()
        if not piece.has_marks():
            return units.decode("utf-16-le", "replace").encode("utf-8")
        marked = [attribute == ATTRIBUTE_MARKED for attribute in piece.attributes().tolist()]
        out = []
        start = 0
        for end in range(1, len(marked) + 1):
            if end == len(marked) or marked[end] != marked[start]:
                run = units[2 * start:2 * end].decode("utf-16-le", "replace").encode("utf-8")
                out.append(self.open_mark + run + self.close_mark if marked[start] else run)
                start = end
        return b"".join(out)

    def offsets(self, piece: Piece) -> List[int]:
        """The byte offset in the line of the character of each of the
        piece's items; the pieces before it hold piece_bytes_before bytes."""
        text = piece.text
        unit_offsets = []
        at = self.piece_bytes_before
        for character in text.decode("utf-16-le", "surrogatepass"):
            code = ord(character)
            if code > 0xFFFF:
                unit_offsets += (at, at)
                at += 4
            else:
                unit_offsets.append(at)
                at += 1 if code < 0x80 else 2 if code < 0x800 or 0xD800 <= code <= 0xDFFF else 3
        self.piece_bytes_before = at
        prefix = piece.prefix_units
        last = len(unit_offsets) - 1
        return [unit_offsets[min(p - prefix if p >= prefix else 0, last)]
                for p in piece.positions().tolist()]

    def listed(self, piece: Piece) -> str:
        """The piece's items in the form of --json, --items or --positions."""
        units = piece.units().tolist()
        attributes = piece.attributes().tolist()
        offsets = self.offsets(piece) if self.with_positions else [0] * len(units)
        if self.form == "json":
            source = list(memoryview(piece.text).cast("H"))
            return ('{"text":' + json_string(source) + ',"output":' + json_string(units) +
                    ',"items":[' +
                    ",".join(f'{{"unit":{unit},"text":{json_string([unit])},'
                             f'"attribute":{attribute},"position":{at}}}'
                             for unit, attribute, at in zip(units, attributes, offsets)) +
                    "]}\n")
        # An empty line between the items of two input lines.
        separator = "\n" if self.pieces_in_line == 0 and self.lines > 0 else ""
        if self.form == "positions":
            lines = []
            i = 0
            while i < len(units):
                end = i + 1
                while end < len(units) and offsets[end] == offsets[i] and \
                        attributes[end] == attributes[i]:
                    end += 1
                lines.append(f"{offsets[i]}\t{json_string(units[i:end])}" +
                             ("\tmarked" if attributes[i] == ATTRIBUTE_MARKED else "") + "\n")
                i = end
            return separator + "".join(lines)
        with_offsets = self.form == "items_positions"
        return separator + "".join(
            f"U+{unit:04X} {attribute} {json_string([unit])}" +
            (f" {at}" if with_offsets else "") + "\n"
            for unit, attribute, at in zip(units, attributes, offsets))

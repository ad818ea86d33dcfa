"""python -m nrv_udt [options] [--] [TEXT...]: text through the engine, with
the options and the output of ``udt convert``."""
from __future__ import annotations

import os
import re
import sys
import time
from typing import BinaryIO, Dict, Iterator, List, Optional, Sequence, Tuple

from . import ATTRIBUTE_MARKED, EVERY_UNIT, Reader, UdtError
from . import open as open_engine
from ._pieces import PIECE_UNITS, Piece, PieceConverter, incomplete_utf8_tail

PROGRAM = "nrv_udt"
READ_BLOCK = 65536
OUTPUT_BLOCK = 1 << 20

HELP = """\
usage: python -m nrv_udt [options] [--] [TEXT...]

Converts text through the engine library, as udt convert converts it through
the library's exported functions, and prints the result as UTF-8. The text
comes from the arguments (joined by blanks), from -f FILE, or from standard
input. It is a filter: each line is converted by itself and printed as soon as
it has been read. A bad line, one that is not UTF-8 or holds a NUL, is reported
on standard error with its line and the column of its first fault; the other
lines are converted, and the exit status is then 1. Marked items (attribute 2)
are shown in brackets, [like this], or in reverse video on a terminal.

A line longer than the piece size is converted in pieces as it is read, each
cut just after a blank (or, in a stretch without one, at the piece size), and
each converted and printed as soon as more than the piece size of units from
its start on have been read. The blank at a cut is converted again, its output
left out, before the next piece, so that the pieces give what the whole line
gives. The one difference it can make is at that blank: where the library marks
or drops the blank itself (a --custom row that names class 0 while the blank's
record lacks N, or a data file without a record for the blank), a character
after it may stand one blank nearer. --json gives one object per piece.

So a bad line gives no output when at most the piece size of units come before
its first fault. A longer one gives the output of the pieces that begin more
than the piece size of units before the fault (in the text form ended by a line
end), and nothing of the rest of the line.

  --data DIR      the data folder (default: NRV_UDT_DATA, the package's own
                  data, or the installed data)
  --library FILE  the engine library (default: NRV_UDT_LIBRARY, the one
                  beside the package, or the installed one)
  --lang N        the language number, a Windows LCID (default 1033); the
                  engine loads DIR/ChrNNNNN.udt, Chr00044.udt outside 0..99999
  --level 0..5    the punctuation level (default 0); level 5 is the --custom
                  row, and reads everything as a blank until one is given
  --custom ROW    the row of level 5: twelve UTF-16 units, one per class 0..11;
                  0 reads the class as a blank, 1 as itself, 2 by name, and 3
                  or any other unit by second name
  --numbers 0..2  digits as they stand, one by one, or in pairs (default 0)
  --mark CHARS    characters that conversion mode 4 passes through marked
  --blank CHARS   characters read as blanks where their level reads them as
                  themselves
  --plain CHARS   the characters read as themselves where the level does not
                  name them (default: every unit 0x0001..0xFFFF, so that the
                  level alone decides)
  --mode N        the conversion mode (default 0; 4 names every character
                  with a name, 5 reads every character by its second name)
  --code-points   a surrogate pair is one character, read by its own record,
                  and the emoji sequences of the language's companion file
                  (SeqNNNNN.udt) are read by their names, the longest first
  --repeats N     a run of at least N (2..65535) of one character that is read
                  by name is read once, with its count: ',,,,' as '4 comma'
  --numbers-in-context
                  the language's decimal separator between digits is read as
                  its word ('1.5' as '1 point 5'), and its group separator
                  between digit groups is dropped ('1,000' as '1000')
  -f, --file FILE the text to convert ('-': standard input)
  --items         one item per line: unit, attribute and the unit as text
  --json          each line as one JSON object: its text, output and items,
                  each item with its position
  --positions     where each piece of output comes from: one line for each
                  character of the input that gives output, with the byte
                  offset of the character in its line (0 for the first
                  byte), a tab and its output as a JSON string, then a tab
                  and 'marked' for marked items; an empty line between
                  input lines. With --items, the offset ends each item's
                  line
  --color WHEN    reverse video for marked items: auto (on a terminal,
                  unless NO_COLOR is set), always or never
  --piece N       accepted as udt convert takes it (16..16777216); the engine
                  converts each line whole, so it changes nothing here
  --timing        print on standard error the time spent in the engine and
                  in the rest of the program
  --              ends the options: every later word is text, even '-x'

Examples:
  python -m nrv_udt --level 4 'Hello, world!' | espeak-ng
  tail -f log.txt | python -m nrv_udt --level 2
"""

# name: (short form, takes a value)
OPTIONS: Dict[str, Tuple[Optional[str], bool]] = {
    "--data": (None, True), "--library": (None, True), "--lang": (None, True),
    "--level": (None, True), "--custom": (None, True), "--numbers": (None, True),
    "--mark": (None, True), "--blank": (None, True), "--plain": (None, True),
    "--mode": (None, True), "--help": ("h", False), "--file": ("f", True),
    "--items": (None, False), "--json": (None, False), "--color": (None, True),
    "--piece": (None, True), "--timing": (None, False), "--positions": (None, False),
    "--code-points": (None, False), "--repeats": (None, True),
    "--numbers-in-context": (None, False),
}


class UsageError(Exception):
    """A fault in the command line: exit status 2."""


def parse(arguments: Sequence[str]) -> Tuple[Dict[str, str], List[str]]:
    """The options (the last value of each) and the words left."""
    values: Dict[str, str] = {}
    words: List[str] = []
    see_help = f"; see 'python -m {PROGRAM} --help'"
    done = False
    i = 0
    while i < len(arguments):
        argument = arguments[i]
        i += 1
        if done or len(argument) < 2 or argument[0] != "-":
            words.append(argument)
            continue
        if argument == "--":
            done = True
            continue
        name: Optional[str] = None
        inline: Optional[str] = None
        if argument[1] == "-":
            name, equals, rest = argument.partition("=")
            if equals:
                inline = rest
            if name not in OPTIONS:
                name = None
        else:
            name = next((n for n, (short, _) in OPTIONS.items() if short == argument[1]), None)
            if len(argument) > 2:
                inline = argument[2:]
        if name is None:
            first = argument[2:3] if argument[1] == "-" else argument[1]
            text_like = " " in argument or not first.isalpha() or not first.isascii()
            raise UsageError(f"unknown option '{argument}'" +
                             ("; put -- before a text that begins with '-'" if text_like
                              else see_help))
        if not OPTIONS[name][1]:
            if inline is not None:
                raise UsageError(f"option {name} takes no value{see_help}")
            values[name] = ""
            continue
        if inline is None:
            if i >= len(arguments):
                raise UsageError(f"option {name} needs a value{see_help}")
            inline = arguments[i]
            i += 1
        values[name] = inline
    return values, words


def number(values: Dict[str, str], name: str, low: int, high: int) -> Optional[int]:
    text = values.get(name)
    if text is None:
        return None
    if not re.fullmatch(r"-?[0-9]+", text, re.ASCII) or not low <= int(text) <= high:
        raise UsageError(f"{name} takes a whole number from {low} to {high}, not '{text}'")
    return int(text)


def option_text(values: Dict[str, str], name: str) -> Optional[str]:
    text = values.get(name)
    if text is None:
        return None
    try:
        return os.fsencode(text).decode("utf-8")
    except UnicodeDecodeError:
        raise UsageError(f"{name} takes UTF-8 text") from None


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


def use_colour(values: Dict[str, str], stream: BinaryIO) -> bool:
    when = values.get("--color", "auto")
    if when == "always":
        return True
    if when == "never":
        return False
    if when != "auto":
        raise UsageError(f"--color takes auto, always or never, not '{when}'")
    return (stream.isatty() and "NO_COLOR" not in os.environ
            and os.environ.get("TERM") != "dumb")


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


def run(arguments: Sequence[str]) -> int:
    started = time.perf_counter()
    values, words = parse(arguments)
    if "--help" in values:
        sys.stdout.write(HELP)
        return 0
    if "--items" in values and "--json" in values:
        raise UsageError("give --items or --json, not both")
    if words and "--file" in values:
        raise UsageError("give the text as arguments or with -f, not both")
    out = sys.stdout.buffer
    colour = use_colour(values, out)
    piece_units = number(values, "--piece", 16, 1 << 24) or PIECE_UNITS
    language = number(values, "--lang", -2**31, 2**31 - 1)
    level = number(values, "--level", 0, 5)
    numbers = number(values, "--numbers", 0, 2)
    mode = number(values, "--mode", -2**31, 2**31 - 1)
    custom = option_text(values, "--custom")
    if custom is not None:
        units = custom.encode("utf-16-le", "surrogatepass")
        if len(units) != 24:
            raise UsageError(
                "--custom takes twelve units, one per class 0..11, as in 011122222211, not "
                f"{len(units) // 2}; the library rejects a row of any other length")
        for k, unit in enumerate(memoryview(units).cast("H")):
            if not 0x30 <= unit <= 0x33:
                sys.stderr.write(f"{PROGRAM}: warning: --custom: unit {k + 1} (class {k}) is "
                                 f"U+{unit:04X}, not a digit 0..3; the library reads it as 3, "
                                 "by second name\n")
    repeats = number(values, "--repeats", 2, 65535)
    mark = option_text(values, "--mark")
    blank = option_text(values, "--blank")
    plain = option_text(values, "--plain")
    if level == 5 and custom is None and mode not in (4, 5):
        sys.stderr.write(f"{PROGRAM}: warning: level 5 reads every character as a blank until "
                         "its row is set, so the output is blank; give the row with --custom, "
                         "e.g. --custom 011122222211\n")
    file = values.get("--file")
    input_name = ("the arguments" if words else
                  file if file is not None and file != "-" else "standard input")
    blocks = input_blocks(words, file)
    with open_engine(1033 if language is None else language, values.get("--data"),
                     values.get("--library")) as engine, \
            engine.reader(level=level or 0, numbers=numbers or 0, mode=mode or 0,
                          plain=EVERY_UNIT if plain is None else plain, blank=blank, mark=mark,
                          custom=custom, code_points="--code-points" in values, repeats=repeats,
                          numbers_in_context="--numbers-in-context" in values) as reader:
        positions = "--positions" in values
        form = ("json" if "--json" in values else
                ("items_positions" if positions else "items") if "--items" in values else
                "positions" if positions else "text")
        converter = Converter(reader, form, colour, input_name, out, piece_units)
        for block in blocks:
            converter.feed(block)
            converter.write()
        converter.finish()
    if "--timing" in values:
        total = time.perf_counter() - started
        sys.stderr.write(f"{PROGRAM}: {converter.lines} lines, {converter.units_in} units, "
                         f"{converter.items_out} items; {total:.3f} s in all: "
                         f"{converter.engine_seconds:.3f} s in the engine, "
                         f"{total - converter.engine_seconds:.3f} s in the rest\n")
    if converter.bad_lines:
        sys.stderr.write(f"{PROGRAM}: {input_name}: {converter.bad_lines} of {converter.lines} "
                         "lines not converted\n")
        return 1
    return 0


def main(arguments: Optional[Sequence[str]] = None) -> int:
    try:
        return run(sys.argv[1:] if arguments is None else arguments)
    except UsageError as error:
        sys.stderr.write(f"{PROGRAM}: {error}\n")
        return 2
    except UdtError as error:
        sys.stderr.write(f"{PROGRAM}: {error.message}\n")
        return 1
    except BrokenPipeError:
        return 1


if __name__ == "__main__":
    sys.exit(main())

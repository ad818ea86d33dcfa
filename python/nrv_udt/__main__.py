"""python -m nrv_udt [options] [--] [TEXT...]: text through the engine, with
the options and the output of ``udt convert``."""
from __future__ import annotations

import os
import re
import sys
import time
from typing import BinaryIO, Dict, Iterator, List, Optional, Sequence, Tuple

from . import ATTRIBUTE_MARKED, E_BAD_UTF8, EVERY_UNIT, Reader, UdtError
from . import open as open_engine

PROGRAM = "nrv_udt"
PIECE_UNITS = 32768

HELP = """\
usage: python -m nrv_udt [options] [--] [TEXT...]

Converts text through the engine library, as udt convert converts it through
the library's exported functions, and prints the result as UTF-8. The text
comes from the arguments (joined by blanks), from -f FILE, or from standard
input. It is a filter: each line is converted by itself and printed as soon
as it has been read. A line that is not UTF-8, or holds a NUL, is reported on
standard error with its line and column and gives no output; the other lines
are converted, and the exit status is then 1. Marked items (attribute 2) are
shown in brackets, [like this], or in reverse video on a terminal.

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


def input_lines(words: List[str], file: Optional[str]) -> Iterator[bytes]:
    """The input's lines as bytes, without their line ends; a last line
    without one is a line too."""
    if words:
        data = os.fsencode(" ".join(words))
        lines = data.split(b"\n")
        if lines[-1] == b"":
            lines.pop()
        yield from lines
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
    else:
        stream = sys.stdin.buffer
    with stream:
        for line in iter(stream.readline, b""):
            yield line[:-1] if line.endswith(b"\n") else line


class Converter:
    def __init__(self, reader: Reader, form: str, colour: bool, input_name: str,
                 out: BinaryIO) -> None:
        self.reader = reader
        self.form = form
        self.open_mark, self.close_mark = ("\x1b[7m", "\x1b[27m") if colour else ("[", "]")
        self.input_name = input_name
        self.out = out
        self.lines = self.bad_lines = self.units_in = self.items_out = 0
        self.counting = False  # whether the text form counts units and items, for --timing
        self.engine_seconds = 0.0

    def report(self, fault: str) -> None:
        sys.stderr.write(f"{PROGRAM}: {self.input_name}:{self.lines + 1}: {fault}\n")
        sys.stderr.flush()
        self.bad_lines += 1
        self.lines += 1

    def line(self, data: bytes) -> None:
        if b"\0" in data:
            try:
                data.decode("utf-8")
            except UnicodeDecodeError as error:
                return self.report(f"invalid UTF-8 at column {error.start + 1}")
            return self.report(f"a NUL character at column {data.index(0) + 1}, which would end "
                               "the text for the library")
        if data.endswith(b"\r"):
            data = data[:-1]
        if self.form == "text":
            # UTF-8 in and out: the engine checks the line, and writes a pair
            # of one mark as one character and any other surrogate as U+FFFD,
            # as the rendering of udt convert does.
            started = time.perf_counter()
            try:
                output = self.reader.convert_utf8(data)
            except UdtError as error:
                if error.status != E_BAD_UTF8 or error.offset is None:
                    raise
                return self.report(f"invalid UTF-8 at column {error.offset + 1}")
            self.engine_seconds += time.perf_counter() - started
            if self.counting:
                # One item per UTF-16 unit of the output, U+FFFD standing for one.
                self.units_in += len(data.decode("utf-8").encode("utf-16-le")) // 2
                self.items_out += len(output.data.decode("utf-8").encode("utf-16-le")) // 2
            pieces = []
            for marked, run in output.marked_runs():
                pieces.append(self.open_mark.encode() + run + self.close_mark.encode()
                              if marked else run)
            self.out.write(b"".join(pieces) + b"\n")
            self.out.flush()
            self.lines += 1
            return
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError as error:
            return self.report(f"invalid UTF-8 at column {error.start + 1}")
        started = time.perf_counter()
        found = self.reader.items(text)
        self.engine_seconds += time.perf_counter() - started
        self.units_in += len(text.encode("utf-16-le", "surrogatepass")) // 2
        self.items_out += len(found)
        # Each item's position as the byte offset in the line of its character.
        offset_of = []
        offset = 0
        for character in text:
            offset_of.append(offset)
            offset += len(character.encode("utf-8"))
        items = [(item.unit, item.attribute, offset_of[item.position or 0]) for item in found]
        separator = "\n" if self.lines > 0 else ""
        if self.form == "json":
            source = list(memoryview(text.encode("utf-16-le", "surrogatepass")).cast("H"))
            written = ('{"text":' + json_string(source) + ',"output":' +
                       json_string([unit for unit, _, _ in items]) + ',"items":[' +
                       ",".join(f'{{"unit":{unit},"text":{json_string([unit])},'
                                f'"attribute":{attribute},"position":{at}}}'
                                for unit, attribute, at in items) +
                       "]}\n")
        elif self.form == "positions":
            lines = []
            i = 0
            while i < len(items):
                end = i + 1
                while end < len(items) and items[end][2] == items[i][2] and \
                        items[end][1] == items[i][1]:
                    end += 1
                lines.append(f"{items[i][2]}\t{json_string([u for u, _, _ in items[i:end]])}" +
                             ("\tmarked" if items[i][1] == ATTRIBUTE_MARKED else "") + "\n")
                i = end
            written = separator + "".join(lines)
        else:
            written = separator + "".join(
                f"U+{unit:04X} {attribute} {json_string([unit])}" +
                (f" {at}" if self.form == "items_positions" else "") + "\n"
                for unit, attribute, at in items)
        self.out.write(written.encode("utf-8"))
        self.out.flush()
        self.lines += 1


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
    number(values, "--piece", 16, 1 << 24)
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
    lines = input_lines(words, file)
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
        converter = Converter(reader, form, colour, input_name, out)
        converter.counting = "--timing" in values
        for line in lines:
            converter.line(line)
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

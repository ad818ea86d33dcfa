"""The command line of python -m nrv_udt: its help, its options as udt
convert takes them, and their values read and checked."""
from __future__ import annotations

import os
import re
from typing import BinaryIO, Dict, List, Optional, Sequence, Tuple

PROGRAM = "nrv_udt"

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
  --repeats N     a run of at least N ({repeat_range}) of one character that is read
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

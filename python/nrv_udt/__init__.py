"""nrv_udt: text prepared for speech output, from Python.

The package loads the engine library (libnrv_udt_engine.so on Linux,
nrv_udt_engine.dll on Windows, of the interpreter's width) through ctypes
and hands strings in and out as ``str``::

    import nrv_udt
    with nrv_udt.open(lang=1033) as engine, engine.reader(level=4) as reader:
        print(reader.convert("Hi, there!"))   # Hi comma  there exclamation mark

An Engine is one loaded language: a data file ChrNNNNN.udt of a data folder.
It never changes, so readers of one engine may convert on many threads at
once.  A Reader holds the reading settings; use each reader from one thread
at a time.

Levels: each row of the engine's table says, for each of the twelve
classes of the data file, whether a character is read as itself, as a
blank, by name or by second name.  Level 0 reads every character as
written, and each higher level names more.  With the bundled English data:
    0  "a, (b) #1!"  reads as written
    1  symbols such as # and the euro sign by name
    2  also brackets and quotation marks
    3  a step between 2 and 4 (with the bundled English data much as 2)
    4  also the comma, the full stop, ! and ?
    5  the custom row: twelve units, one per class 0..11, where "0" reads a
       class as a blank, "1" as itself, "2" by name and "3" by second name;
       without a row level 5 reads every character as a blank.

Numbers: 0 digits as they stand, 1 one by one, 2 in pairs.

Modes (the conversion mode): 0 lets the settings decide (so does any value
other than 4 and 5); 4 names every character that has a name and marks the
mark-set characters whose records are not flagged as named; 5 reads every
character by its second name.

Sets: ``plain`` holds the characters read as themselves where the level
does not name them; any other is read by name.  The default, EVERY_UNIT
(every UTF-16 unit 0x0001..0xFFFF), lets the level alone decide, as
``udt convert`` does.  ``blank`` holds characters read as blanks where the
level reads them as themselves; ``mark`` those that mode 4 passes through
marked (attribute 2) rather than named.

Each item of reader.items() has its UTF-16 unit, the unit as text, its
attribute and its position: the index in the text (a str index) of the
character it came from.

Reading options of Engine.reader, each off by default: code_points (a
surrogate pair is one code point; emoji sequences by name), repeats (a run
of at least this many of one named character is read once, with its count)
and numbers_in_context (decimal word, group separators dropped).

UTF-8: Reader.convert_bytes takes and gives UTF-8 bytes; Reader.convert_utf8
also gives each output byte's attribute and the byte offset of the input
character it came from.

Long texts: Reader.convert converts a text longer than PIECE_UNITS UTF-16
units in pieces, cut and joined as udt convert cuts and joins a long line,
so that it needs little room besides the text and the result, and gives what
udt convert gives.  Reader.items, convert_bytes and convert_utf8 convert in
one call.

Errors of the engine raise UdtError, with the engine's status and message.
A path that holds a NUL raises ValueError.  Where the package finds the
library and the data: see nrv_udt.open.
"""
from __future__ import annotations

import os
from array import array
from typing import Optional

from ._engine import DEFAULT, Engine, Reader, _Default
from ._native import READ_CODE_POINTS, READ_NUMBERS, READ_REPEATS
from ._pieces import PIECE_UNITS, Piece, PieceConverter
from ._status import E_ARGUMENT, E_BAD_UTF8, E_INVALID_FILE, E_MAPPING_FAILED, E_NO_MEMORY, \
    E_OPEN_FAILED, E_TOO_LONG, E_TOO_SMALL, OK, STATUS_NAMES, UdtError
from ._values import ATTRIBUTE_MARKED, EVERY_UNIT, Item, Language, PathLike, Utf8Output

__all__ = [
    "open", "Engine", "Reader", "Item", "Language", "UdtError", "EVERY_UNIT",
    "ATTRIBUTE_MARKED", "STATUS_NAMES", "DEFAULT", "OK", "E_ARGUMENT", "E_NO_MEMORY",
    "E_OPEN_FAILED", "E_MAPPING_FAILED", "E_INVALID_FILE", "E_TOO_SMALL", "E_TOO_LONG",
    "E_BAD_UTF8", "Utf8Output", "READ_CODE_POINTS", "READ_REPEATS", "READ_NUMBERS",
    "PIECE_UNITS",
]
__version__ = "1.0.0"

# The classes are the package's own, as their names, their pickles and the
# package's help show them (nrv_udt.Engine).  The annotations of their
# fields are then read in this module, which imports what they name: os for
# PathLike, array and Optional.
for _class in (UdtError, Item, Utf8Output, Language, Engine, Reader, _Default):
    _class.__module__ = __name__
del _class


def open(lang: int = 1033, data: Optional[PathLike] = None,
         library: Optional[PathLike] = None) -> Engine:
    """Opens the engine over data/ChrNNNNN.udt for the language number lang
    (a Windows language number; Chr00044.udt outside 0..99999).

    The library and the data folder are each looked for in this order:
      1. the argument (library: the file or its folder; data: the folder);
      2. the environment variable NRV_UDT_LIBRARY or NRV_UDT_DATA;
      3. the package's own folder (the library beside __init__.py, the
         data in its data/ folder), for a package installed with them;
      4. the install prefix CMake recorded when it installed the package.
    When none holds it, UdtError says where it looked.
    """
    return Engine(lang, data, library)

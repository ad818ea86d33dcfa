"""The values the package takes and gives: the sets' default EVERY_UNIT,
the marked attribute, the items of a conversion, the UTF-8 output with its
attributes and positions, and the languages of a data folder."""
from __future__ import annotations

import os
from array import array
from typing import List, NamedTuple, Optional, Tuple, Union

PathLike = Union[str, "os.PathLike[str]"]

#: Every UTF-16 unit 0x0001..0xFFFF, lone surrogates included: as the plain
#: set, the level alone decides what is read by name.
EVERY_UNIT: str = "".join(map(chr, range(1, 0x10000)))

#: The attribute of an item the host is to treat specially.
ATTRIBUTE_MARKED = 2


class Item(NamedTuple):
    """One item of converted text."""
    unit: int          #: the UTF-16 unit
    text: str          #: the unit as a one-character str (a lone surrogate for half a pair)
    attribute: int     #: 0, or ATTRIBUTE_MARKED for a unit to be treated specially
    position: Optional[int] = None  #: the index in the text of the character it came from

    @property
    def marked(self) -> bool:
        return self.attribute == ATTRIBUTE_MARKED


class Utf8Output(NamedTuple):
    """What Reader.convert_utf8 gives: the output as UTF-8 and, for each of
    its bytes, the attribute of its item and the byte offset in the input of
    the character it came from."""
    data: bytes                 #: the output, UTF-8
    attributes: bytes           #: one per byte of data: 0, or ATTRIBUTE_MARKED
    positions: "array[int]"     #: one per byte of data: an offset into the input

    def marked_runs(self) -> List[Tuple[bool, bytes]]:
        """The output cut where the attribute changes: (marked, bytes) pairs."""
        runs: List[Tuple[bool, bytes]] = []
        start = 0
        for end in range(1, len(self.data) + 1):
            if end == len(self.data) or self.attributes[end] != self.attributes[start]:
                runs.append((self.attributes[start] == ATTRIBUTE_MARKED, self.data[start:end]))
                start = end
        return runs


class Language(NamedTuple):
    """A language of a data folder."""
    number: int              #: the Windows language number, for open(lang=...)
    locale: Optional[str]    #: from the folder's languages.tsv, None without one
    name: Optional[str]      #: the English name from languages.tsv

"""The engine and its readers: an Engine is one loaded language, a Reader
holds the reading settings and converts with them, in one call or, for a
long text, in pieces."""
from __future__ import annotations

import bisect
import ctypes
import os
import re
import weakref
from array import array
from pathlib import Path
from typing import Dict, List, Optional, Tuple, TypeVar, Union

from . import _loader
from ._arguments import _int32, _optional_units, _path_bytes, _units, _utf8_input
from ._native import READ_CODE_POINTS, READ_NUMBERS, READ_REPEATS, SETTING_REPEAT_THRESHOLD, \
    _CItem, _function, _library, _setting_bounds, _size
from ._pieces import PIECE_UNITS, Piece, PieceConverter
from ._status import E_ARGUMENT, E_BAD_UTF8, E_OPEN_FAILED, E_TOO_SMALL, OK, UdtError
from ._values import EVERY_UNIT, Item, Language, PathLike, Utf8Output


class _Default:
    def __repr__(self) -> str:
        return "DEFAULT"


#: The default ini_folder of Engine.reader: the folder of the library's own
#: prompt and replacement files.
DEFAULT = _Default()


_Handle = TypeVar("_Handle", bound="_Closable")


class _Closable:
    """A handle of the library, closed at the end of a with block or when it
    is collected, whichever comes first."""

    def __enter__(self: _Handle) -> _Handle:
        self._live()
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", None) is not None:
            self.close()


class Engine(_Closable):
    """One loaded language.  Open it with nrv_udt.open; close it with close()
    or a with block.  Closing it closes its readers first."""

    def __init__(self, lang: int = 1033, data: Optional[PathLike] = None,
                 library: Optional[PathLike] = None) -> None:
        self._handle: Optional[int] = None
        self._readers: "weakref.WeakSet[Reader]" = weakref.WeakSet()
        if not isinstance(lang, int):
            raise TypeError(f"lang must be an int, not {type(lang).__name__}")
        self._lib, self.ini_folder = _library(library)
        try:
            folder = _loader.find_data(data)
        except LookupError as error:
            raise UdtError(E_OPEN_FAILED, str(error)) from None
        self.data_folder: Path = folder
        self.language: int = lang
        handle = ctypes.c_void_p()
        message = ctypes.create_string_buffer(1024)
        status = self._lib.nrv_engine_open(_path_bytes(folder, "the data folder"),
                                           _int32(lang, "lang"), ctypes.byref(handle), message,
                                           len(message))
        if status != OK:
            raise UdtError(status, message.value.decode("utf-8", "replace"),
                           self._lib.nrv_status_name(status).decode("ascii", "replace"))
        self._handle = handle.value

    def reader(self, level: int = 2, numbers: int = 0, plain: Optional[str] = EVERY_UNIT,
               blank: Optional[str] = None, mark: Optional[str] = None,
               custom: Optional[str] = None, mode: int = 0, prompt: Optional[str] = None,
               replacement: Optional[Tuple[str, str]] = None,
               ini_folder: Union[PathLike, None, _Default] = DEFAULT,
               code_points: bool = False, repeats: Optional[int] = None,
               numbers_in_context: bool = False) -> "Reader":
        """A reader of this engine with these settings (see help(nrv_udt)).

        level 0..5, numbers 0..2, mode: as described in the package's help.
        plain, blank, mark: the character sets, a str each or None for none.
        custom: the row of level 5, twelve units.
        ini_folder: the folder whose udtNNNNN.ini (the capital prompt) and
        udt_replace.ini (the replacement pair) are read first; by default
        the library's own folder, where the installed library keeps them;
        None reads none (the prompt "Caps ", no pair).
        prompt and replacement=(replace, substitute) then override those.
        The reading options, each off by default:
        code_points: a surrogate pair is read as one code point, and the
        language's emoji sequences by name;
        repeats: a run of at least this many (2..65535, nrv_setting_bounds) of one named unit
        is read once, with its count (None: runs are not counted);
        numbers_in_context: the language's decimal separator between digits
        is read as its decimal word, and its group separators are dropped.
        """
        return Reader(self, level=level, numbers=numbers, plain=plain, blank=blank, mark=mark,
                      custom=custom, mode=mode, prompt=prompt, replacement=replacement,
                      ini_folder=self.ini_folder if ini_folder is DEFAULT else ini_folder,
                      code_points=code_points, repeats=repeats,
                      numbers_in_context=numbers_in_context)

    @staticmethod
    def languages(data: Optional[PathLike] = None) -> List[Language]:
        """The languages whose data files (ChrNNNNN.udt) the folder holds, by
        number, with the locale and name its languages.tsv gives for each."""
        try:
            folder = _loader.find_data(data)
        except LookupError as error:
            raise UdtError(E_OPEN_FAILED, str(error)) from None
        if not folder.is_dir():
            raise UdtError(E_OPEN_FAILED, f"{folder}: no such folder")
        names: Dict[int, Tuple[str, str]] = {}
        table = folder / "languages.tsv"
        if table.is_file():
            for line in table.read_text(encoding="utf-8").splitlines():
                fields = line.split("\t")
                if len(fields) >= 4 and fields[0].isdigit():
                    names.setdefault(int(fields[0]), (fields[1], fields[3]))
        numbers = sorted(int(m.group(1)) for m in
                         (re.fullmatch(r"Chr(\d{5})\.udt", p.name) for p in folder.iterdir())
                         if m and (folder / m.group(0)).is_file())
        return [Language(n, *names.get(n, (None, None))) for n in numbers]

    @property
    def closed(self) -> bool:
        return self._handle is None

    def _live(self) -> int:
        if self._handle is None:
            raise UdtError(E_ARGUMENT, "the engine is closed")
        return self._handle

    def close(self) -> None:
        """Closes the engine and every reader of it; a second close does nothing."""
        if self._handle is None:
            return
        for reader in list(self._readers):
            reader.close()
        self._lib.nrv_engine_close(self._handle)
        self._handle = None

    def __repr__(self) -> str:
        state = "closed" if self.closed else f"{self.data_folder}"
        return f"<nrv_udt.Engine language {self.language}, {state}>"

def _setting(attribute: str, setter: str, name: str, refusal: str, doc: str) -> property:
    """A numeric setting of a reader: kept in attribute, set through the
    library's setter, refused with "name " + refusal."""

    def get(self) -> int:
        return getattr(self, attribute)

    def put(self, value: int) -> None:
        self._check(getattr(self._lib, setter)(self._live(), _int32(value, name)),
                    f"{name} " + refusal.format(value))
        setattr(self, attribute, value)

    return property(get, put, doc=doc)


class Reader(_Closable):
    """The reading settings and the conversions made with them.

    Create it with Engine.reader.  Use it from one thread at a time; a
    closed reader raises UdtError.
    """

    def __init__(self, engine: Engine, *, level: int, numbers: int, plain: Optional[str],
                 blank: Optional[str], mark: Optional[str], custom: Optional[str], mode: int,
                 prompt: Optional[str], replacement: Optional[Tuple[str, str]],
                 ini_folder: Optional[PathLike], code_points: bool = False,
                 repeats: Optional[int] = None, numbers_in_context: bool = False) -> None:
        self._handle: Optional[int] = None
        self._engine = engine
        self._lib = engine._lib
        handle = ctypes.c_void_p()
        self._check(self._lib.nrv_reader_create(engine._live(), ctypes.byref(handle)),
                    "cannot create a reader")
        self._handle = handle.value
        engine._readers.add(self)
        self._items = (_CItem * 256)()
        self._bytes = ctypes.create_string_buffer(1024)
        # The room of the pieces of a long text: items, and positions when
        # they are asked for, each a bytearray that ctypes writes into.
        self._piece_items = bytearray()
        self._piece_positions = bytearray()
        self._options = 0
        self._repeats: Optional[int] = None
        try:
            if ini_folder is not None:
                folder = _path_bytes(ini_folder, "the ini folder")
                self._check(self._lib.nrv_reader_read_ini(self._handle, folder, engine.language),
                            f"cannot read the ini files of {ini_folder}")
            self.set_sets(mark=mark, blank=blank, plain=plain)
            self.level = level
            self.numbers = numbers
            self.mode = mode
            if custom is not None:
                self.set_custom_row(custom)
            if prompt is not None:
                self.set_prompt(prompt)
            if replacement is not None:
                self.set_replacement(*replacement)
            self.set_options(code_points=code_points, repeats=repeats,
                             numbers_in_context=numbers_in_context)
        except BaseException:
            self.close()
            raise

    def _check(self, status: int, what: str) -> None:
        if status != OK:
            raise UdtError(status, what, self._lib.nrv_status_name(status).decode("ascii"))

    def _check_utf8(self, status: int, bad: int) -> None:
        """Raises UdtError for a UTF-8 conversion that failed; E_BAD_UTF8
        carries the offset of the first bad sequence."""
        if status == E_BAD_UTF8:
            raise UdtError(status, f"the text is not UTF-8 from byte {bad} on",
                           self._lib.nrv_status_name(status).decode("ascii"), offset=bad)
        self._check(status, "the conversion failed")

    def _live(self) -> int:
        if self._handle is None:
            raise UdtError(E_ARGUMENT, "the reader is closed")
        self._engine._live()
        return self._handle

    level = _setting("_level", "nrv_reader_set_level", "level", "{} is not one of 0..5",
                     "The punctuation level, 0..5.")
    numbers = _setting("_numbers", "nrv_reader_set_numbers", "numbers", "{} is not one of 0..2",
                       "Digits as they stand (0), one by one (1) or in pairs (2).")
    mode = _setting("_mode", "nrv_reader_set_mode", "mode", "{} is not accepted",
                    "The conversion mode: 4 names everything, 5 reads second names, other "
                    "values 0.")

    def set_options(self, code_points: bool = False, repeats: Optional[int] = None,
                    numbers_in_context: bool = False) -> None:
        """The reading options, all at once (see Engine.reader); all off
        needs no support from the library, any other needs a library with
        nrv_reader_set_options."""
        for value, what in ((code_points, "code_points"),
                            (numbers_in_context, "numbers_in_context")):
            if not isinstance(value, bool):
                raise TypeError(f"{what} must be a bool, not {type(value).__name__}")
        if repeats is not None:
            if not isinstance(repeats, int) or isinstance(repeats, bool):
                raise TypeError(f"repeats must be an int or None, not {type(repeats).__name__}")
            least, most = _setting_bounds(self._lib, SETTING_REPEAT_THRESHOLD)
            if not least <= repeats <= most:
                raise UdtError(E_ARGUMENT, f"repeats {repeats} is not one of {least}..{most}")
        options = ((READ_CODE_POINTS if code_points else 0) |
                   (READ_REPEATS if repeats is not None else 0) |
                   (READ_NUMBERS if numbers_in_context else 0))
        handle = self._live()
        if options == 0 and self._options == 0:
            self._repeats = None
            return
        if repeats is not None:
            self._check(_function(self._lib, "nrv_reader_set_repeat_threshold")(handle, repeats),
                        f"repeats {repeats} is not accepted")
        self._check(_function(self._lib, "nrv_reader_set_options")(handle, options),
                    f"the reading options {options:#x} are not accepted")
        self._options = options
        self._repeats = repeats

    @property
    def code_points(self) -> bool:
        """Whether a surrogate pair is one code point and emoji sequences are read by name."""
        return bool(self._options & READ_CODE_POINTS)

    @code_points.setter
    def code_points(self, on: bool) -> None:
        self.set_options(on, self._repeats, self.numbers_in_context)

    @property
    def repeats(self) -> Optional[int]:
        """The shortest run of one named unit read once with its count; None: no runs."""
        return self._repeats

    @repeats.setter
    def repeats(self, threshold: Optional[int]) -> None:
        self.set_options(self.code_points, threshold, self.numbers_in_context)

    @property
    def numbers_in_context(self) -> bool:
        """Whether decimal separators are read as the decimal word and group separators dropped."""
        return bool(self._options & READ_NUMBERS)

    @numbers_in_context.setter
    def numbers_in_context(self, on: bool) -> None:
        self.set_options(self.code_points, self._repeats, on)

    def set_custom_row(self, row: str) -> None:
        """The row of level 5: twelve UTF-16 units, one per class 0..11, none of them NUL."""
        units, length = _optional_units(row, "the custom row")
        self._check(self._lib.nrv_reader_set_custom_row(self._live(), units, length),
                    f"the custom row must be 12 units without NUL, not {length}: {row!r}")

    def set_sets(self, mark: Optional[str] = None, blank: Optional[str] = None,
                 plain: Optional[str] = EVERY_UNIT) -> None:
        """The three character sets; None (or "") is no set.  See help(nrv_udt)."""
        m, m_length = _optional_units(mark, "mark")
        b, b_length = _optional_units(blank, "blank")
        p, p_length = _optional_units(plain, "plain")
        self._check(self._lib.nrv_reader_set_sets(self._live(), m, m_length, b, b_length,
                                                  p, p_length), "the sets are not accepted")

    def set_prompt(self, prompt: str) -> None:
        """The prompt spoken before a named capital ("Caps " by default); no NUL in it."""
        units, length = _optional_units(prompt, "the prompt")
        self._check(self._lib.nrv_reader_set_prompt(self._live(), units, length),
                    f"the prompt {prompt!r} holds a NUL")

    def set_replacement(self, replace: str, substitute: str) -> None:
        """The n-th unit of substitute stands for the n-th unit of replace; both "" is none."""
        r, r_length = _optional_units(replace, "replace")
        s, s_length = _optional_units(substitute, "substitute")
        self._check(self._lib.nrv_reader_set_replacement(self._live(), r, r_length, s, s_length),
                    "the replacement pair holds a NUL")

    def _convert(self, text: str, stop_at_nul: bool) -> Tuple[ctypes.Array, int]:
        units = _units(text, "text")
        handle = self._live()
        length = len(units) // 2
        flags = 1 if stop_at_nul else 0
        count = _size()
        while True:
            items = self._items
            status = self._lib.nrv_convert(handle, units, length, flags, items, len(items),
                                           ctypes.byref(count))
            if status != E_TOO_SMALL:
                break
            # Nothing was written; the count says how many are needed.
            self._items = (_CItem * max(count.value, 2 * len(items)))()
        self._check(status, "the conversion failed")
        return self._items, count.value

    def _count(self, units: bytes) -> int:
        """The number of items of UTF-16-LE units."""
        count = _size()
        self._check(self._lib.nrv_convert(self._live(), units, len(units) // 2, 0, None, 0,
                                          ctypes.byref(count)), "the conversion failed")
        return count.value

    def _fill(self, units: bytes, count: int,
              positions: bool) -> Tuple[memoryview, Optional[memoryview]]:
        """The count items of UTF-16-LE units counted just before, as the
        bytes of nrv_item, and with positions the index of each item's unit
        as uint32: views of the reader's room, good until the next call."""
        if 8 * max(count, 1) > len(self._piece_items):
            self._piece_items = bytearray(8 * max(count, 2 * (len(self._piece_items) // 8), 256))
        capacity = len(self._piece_items) // 8
        if positions and len(self._piece_positions) < 4 * capacity:
            self._piece_positions = bytearray(4 * capacity)
        items = (_CItem * capacity).from_buffer(self._piece_items)
        where = (ctypes.c_uint32 * capacity).from_buffer(self._piece_positions) \
            if positions else None
        filled = _size()
        status = self._lib.nrv_convert_positions(self._live(), units, len(units) // 2, 0, items,
                                                 where, capacity, ctypes.byref(filled))
        del items, where  # the rooms may grow at the next call
        self._check(status, "the conversion failed")
        if filled.value != count:
            raise UdtError(E_ARGUMENT, f"the engine counted {count} items but produced "
                           f"{filled.value}")
        return (memoryview(self._piece_items)[:8 * count],
                memoryview(self._piece_positions)[:4 * count] if positions else None)

    def _convert_in_pieces(self, text: str) -> str:
        """A text longer than a piece, converted piece by piece as udt
        convert converts a long line.  The output is gathered as UTF-8 (with
        lone surrogates kept), a unit that may begin a pair waiting for the
        next piece, and decoded once at the end."""
        out = bytearray()
        waiting = b""

        def gather(piece: Piece) -> None:
            nonlocal waiting
            units = waiting + piece.unit_bytes()
            waiting = b""
            if len(units) >= 2 and 0xD8 <= units[-1] <= 0xDB:
                units, waiting = units[:-2], units[-2:]
            out.extend(units.decode("utf-16-le", "surrogatepass").encode("utf-8",
                                                                           "surrogatepass"))

        pieces = PieceConverter(self)
        units = bytearray()
        step = PIECE_UNITS
        for start in range(0, len(text), step):
            units += text[start:start + step].encode("utf-16-le", "surrogatepass")
            pieces.take(units, gather)
        pieces.finish(units, gather)
        out.extend(waiting.decode("utf-16-le", "surrogatepass").encode("utf-8", "surrogatepass"))
        return out.decode("utf-8", "surrogatepass")

    def _unit_array(self, text: str, stop_at_nul: bool) -> "array[int]":
        items, count = self._convert(text, stop_at_nul)
        raw = array("H")
        raw.frombytes(ctypes.string_at(ctypes.addressof(items), 8 * count))
        return raw[0::4]  # unit, reserved, and the attribute's two halves

    def convert(self, text: str, stop_at_nul: bool = False) -> str:
        """The converted text.  A NUL is a unit like any other unless
        stop_at_nul, which ends the text there as CreateUDTString does.
        Half a surrogate pair in the output stays a lone surrogate.

        A text longer than PIECE_UNITS UTF-16 units is converted in pieces
        of at most that many, as udt convert converts a long line, so that
        the room it takes beyond the result stays small; the result is what
        udt convert gives for the line (see its --help for the one place
        where that can differ from one call on the whole text)."""
        if not isinstance(text, str):
            raise TypeError(f"text must be a str, not {type(text).__name__}")
        if stop_at_nul and "\0" in text:
            text = text[:text.index("\0")]
        if len(text) > PIECE_UNITS // 2:
            return self._convert_in_pieces(text)
        # UTF-8 both ways is the quicker path (the engine decodes and
        # encodes); a text with a lone surrogate has no UTF-8 form, and an
        # output with U+FFFD may have had one, so those go as UTF-16.
        if hasattr(self._lib, "nrv_convert_utf8"):
            try:
                data = text.encode("utf-8")
            except UnicodeEncodeError:
                pass
            else:
                out = self.convert_bytes(data, stop_at_nul)
                if b"\xef\xbf\xbd" not in out:
                    return out.decode("utf-8")
        return self._unit_array(text, stop_at_nul).tobytes().decode("utf-16-le", "surrogatepass")

    def items(self, text: str, stop_at_nul: bool = False, positions: bool = True) -> List[Item]:
        """The converted text as items: unit, its text, attribute and
        position, the index in text of the character the item came from
        (every item of a name has its character's index).  With
        positions=False the positions are not made and each is None.  The
        text is converted whole, in one call."""
        units = _units(text, "text")
        handle = self._live()
        length = len(units) // 2
        flags = 1 if stop_at_nul else 0
        count = _size()
        capacity = max(len(self._items), 16)
        while True:
            items = (_CItem * capacity)()
            where = (ctypes.c_uint32 * capacity)() if positions else None
            status = self._lib.nrv_convert_positions(handle, units, length, flags, items,
                                                     where, capacity, ctypes.byref(count))
            if status != E_TOO_SMALL:
                break
            capacity = max(count.value, 2 * capacity)
        self._check(status, "the conversion failed")
        n = count.value
        if where is None:
            return [Item(items[i].unit, chr(items[i].unit), items[i].attribute)
                    for i in range(n)]
        if length == len(text):
            return [Item(items[i].unit, chr(items[i].unit), items[i].attribute, where[i])
                    for i in range(n)]
        # The engine counts UTF-16 units; a character above U+FFFF is two, so
        # a unit's character is its index less the second units of pairs at
        # or before it.
        second_units = array("I")
        for match in re.finditer("[\U00010000-\U0010FFFF]", text):
            second_units.append(match.start() + len(second_units) + 1)
        return [Item(items[i].unit, chr(items[i].unit), items[i].attribute,
                     where[i] - bisect.bisect_right(second_units, where[i]))
                for i in range(n)]

    def convert_utf8(self, data: bytes, stop_at_nul: bool = False) -> Utf8Output:
        """UTF-8 bytes converted to UTF-8 bytes, with each output byte's
        attribute and its position, the byte offset in data of the
        character it came from.  A surrogate that the output holds alone is
        U+FFFD.  Bytes that are not well-formed UTF-8 raise UdtError with
        status E_BAD_UTF8 and offset, where the first bad sequence begins
        (UnicodeDecodeError.start points there too)."""
        data, convert = self._utf8_converter(data, stop_at_nul)
        capacity = max(len(self._bytes), 2 * len(data) + 16)
        while True:
            out = ctypes.create_string_buffer(capacity)
            attributes = ctypes.create_string_buffer(capacity)
            positions = (ctypes.c_uint32 * capacity)()
            status, n, bad = convert(out, attributes, positions, capacity)
            if status != E_TOO_SMALL:
                break
            capacity = n
        self._check_utf8(status, bad)
        # Straight from the buffer: a list of the positions on the way would
        # take some forty bytes for each byte of output.
        offsets = array("I")
        offsets.frombytes(ctypes.string_at(positions, 4 * n))
        return Utf8Output(ctypes.string_at(out, n), ctypes.string_at(attributes, n), offsets)

    def convert_bytes(self, data: bytes, stop_at_nul: bool = False) -> bytes:
        """UTF-8 bytes converted to UTF-8 bytes, the output alone, as
        convert_utf8 converts them; the reader keeps its buffer across calls,
        so a text that fits converts in one call."""
        _, convert = self._utf8_converter(data, stop_at_nul)
        while True:
            out = self._bytes
            status, n, bad = convert(out, None, None, len(out))
            if status != E_TOO_SMALL:
                break
            self._bytes = ctypes.create_string_buffer(max(n, 2 * len(out)))
        self._check_utf8(status, bad)
        return ctypes.string_at(out, n)

    def _utf8_converter(self, data: bytes, stop_at_nul: bool):
        """data as the library takes it, and a call that converts it into
        (out, attributes, positions, capacity) and gives the status, the
        output's size and the offset of the first bad byte."""
        data = _utf8_input(data)
        handle = self._live()
        convert = _function(self._lib, "nrv_convert_utf8")
        flags = 1 if stop_at_nul else 0
        size = _size()
        bad = _size()

        def run(out, attributes, positions, capacity: int) -> Tuple[int, int, int]:
            status = convert(handle, data, len(data), flags, out, attributes, positions, capacity,
                             ctypes.byref(size), ctypes.byref(bad))
            return status, size.value, bad.value

        return data, run

    @property
    def closed(self) -> bool:
        return self._handle is None

    def close(self) -> None:
        """Destroys the reader; a second close does nothing."""
        if self._handle is None:
            return
        self._lib.nrv_reader_destroy(self._handle)
        self._handle = None
        self._engine._readers.discard(self)

    def __repr__(self) -> str:
        state = "closed" if self.closed else f"level {self._level}"
        return f"<nrv_udt.Reader {state}>"

"""The engine library's C interface as ctypes declares it, and the library
loaded once per file: found by _loader, its functions declared, and the
functions a library older than the package may lack looked up when a
reader needs them."""
from __future__ import annotations

import ctypes
import threading
from pathlib import Path
from typing import Dict, Optional, Tuple

from . import _loader
from ._status import E_ARGUMENT, E_OPEN_FAILED, UdtError
from ._values import PathLike


class _CItem(ctypes.Structure):
    _fields_ = [("unit", ctypes.c_uint16), ("reserved", ctypes.c_uint16),
                ("attribute", ctypes.c_int32)]


_u16p = ctypes.c_char_p  # UTF-16 text goes as the bytes of its units
_status = ctypes.c_int
_size = ctypes.c_size_t
_void = ctypes.c_void_p
_SIGNATURES = {
    "nrv_status_name": (ctypes.c_char_p, [_status]),
    "nrv_engine_open": (_status, [ctypes.c_char_p, ctypes.c_int32, ctypes.POINTER(_void),
                                  ctypes.c_char_p, _size]),
    "nrv_engine_close": (None, [_void]),
    "nrv_reader_create": (_status, [_void, ctypes.POINTER(_void)]),
    "nrv_reader_destroy": (None, [_void]),
    "nrv_reader_set_level": (_status, [_void, ctypes.c_int32]),
    "nrv_reader_set_numbers": (_status, [_void, ctypes.c_int32]),
    "nrv_reader_set_custom_row": (_status, [_void, _u16p, _size]),
    "nrv_reader_set_sets": (_status, [_void, _u16p, _size, _u16p, _size, _u16p, _size]),
    "nrv_reader_set_mode": (_status, [_void, ctypes.c_int32]),
    "nrv_reader_set_prompt": (_status, [_void, _u16p, _size]),
    "nrv_reader_set_replacement": (_status, [_void, _u16p, _size, _u16p, _size]),
    "nrv_reader_read_ini": (_status, [_void, ctypes.c_char_p, ctypes.c_int32]),
    "nrv_convert": (_status, [_void, _u16p, _size, ctypes.c_uint32, ctypes.POINTER(_CItem),
                              _size, ctypes.POINTER(_size)]),
    "nrv_convert_positions": (_status, [_void, _u16p, _size, ctypes.c_uint32,
                                        ctypes.POINTER(_CItem), ctypes.POINTER(ctypes.c_uint32),
                                        _size, ctypes.POINTER(_size)]),
}
# Functions that a library older than the package may lack: a reader only
# calls them when asked for what they do.
_OPTIONAL_SIGNATURES = {
    "nrv_reader_set_options": (_status, [_void, ctypes.c_uint32]),
    "nrv_reader_set_repeat_threshold": (_status, [_void, ctypes.c_uint32]),
    "nrv_setting_bounds": (_status, [ctypes.c_int32, ctypes.POINTER(ctypes.c_int64),
                                     ctypes.POINTER(ctypes.c_int64),
                                     ctypes.POINTER(ctypes.c_int64)]),
    "nrv_convert_utf8": (_status, [_void, ctypes.c_char_p, _size, ctypes.c_uint32, _void, _void,
                                   _void, _size, ctypes.POINTER(_size), ctypes.POINTER(_size)]),
}

#: The reading options of nrv_reader_set_options.
READ_CODE_POINTS, READ_REPEATS, READ_NUMBERS = 0x1, 0x2, 0x4

_libraries: Dict[Path, Tuple[ctypes.CDLL, Path]] = {}
_libraries_lock = threading.Lock()
_default_library: Optional[Tuple[ctypes.CDLL, Path]] = None


def _declare(library: ctypes.CDLL) -> ctypes.CDLL:
    for name, (restype, argtypes) in _SIGNATURES.items():
        function = getattr(library, name)
        function.restype = restype
        function.argtypes = argtypes
    for name, (restype, argtypes) in _OPTIONAL_SIGNATURES.items():
        function = getattr(library, name, None)
        if function is not None:
            function.restype = restype
            function.argtypes = argtypes
    return library


def _function(library: ctypes.CDLL, name: str):
    """A function of the library that it may lack (UdtError when it does)."""
    function = getattr(library, name, None)
    if function is None:
        raise UdtError(E_ARGUMENT, f"the engine library has no {name}: it is older than this "
                       "package; use the library built with it")
    return function


#: The numbers of the engine's numeric settings (nrv_udt_engine.h).
SETTING_LEVEL = 1
SETTING_NUMBERS = 2
SETTING_MODE = 3
SETTING_OPTIONS = 4
SETTING_REPEAT_THRESHOLD = 5


def _setting_bounds(library: ctypes.CDLL, setting: int) -> Tuple[int, int]:
    """The least and the most value of a numeric setting, as the library
    gives them."""
    least, most = ctypes.c_int64(), ctypes.c_int64()
    if _function(library, "nrv_setting_bounds")(setting, ctypes.byref(least), ctypes.byref(most),
                                                None) != 0:
        raise UdtError(E_ARGUMENT, f"the engine library has no setting {setting}")
    return least.value, most.value


def _library(explicit: Optional[PathLike]) -> Tuple[ctypes.CDLL, Path]:
    """The loaded library and its ini folder, loaded once per file."""
    global _default_library
    with _libraries_lock:
        if explicit is None and _default_library is not None:
            return _default_library
        try:
            found = _loader.find_library(explicit)
        except LookupError as error:
            raise UdtError(E_OPEN_FAILED, str(error)) from None
        key = found.path.resolve()
        if key not in _libraries:
            try:
                library = _declare(_loader.load(found))
            except (OSError, AttributeError) as error:
                raise UdtError(E_OPEN_FAILED, f"{found.path}: cannot be loaded: {error}") from None
            _libraries[key] = (library, found.ini_folder)
        if explicit is None:
            _default_library = _libraries[key]
        return _libraries[key]

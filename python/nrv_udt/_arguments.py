"""Python values as the engine's functions take them: str as UTF-16 units
(lone surrogates included), paths as UTF-8 ended by a NUL, whole numbers in
the 32-bit range, and UTF-8 input as bytes."""
from __future__ import annotations

from typing import Optional, Tuple

from . import _loader
from ._status import E_ARGUMENT, UdtError
from ._values import PathLike


def _units(text: str, what: str) -> bytes:
    """The UTF-16 units of a str; lone surrogates pass as the units they are."""
    if not isinstance(text, str):
        raise TypeError(f"{what} must be a str, not {type(text).__name__}")
    return text.encode("utf-16-le", "surrogatepass")


def _optional_units(text: Optional[str], what: str) -> Tuple[Optional[bytes], int]:
    if text is None:
        return None, 0
    units = _units(text, what)
    return units, len(units) // 2


def _path_bytes(path: PathLike, what: str) -> bytes:
    """A path as the engine takes it: UTF-8, ended by a NUL, so that a path
    that holds one raises ValueError."""
    return _loader.checked_path(path, what).encode("utf-8", "surrogateescape")


def _int32(value: int, what: str) -> int:
    if not isinstance(value, int) or isinstance(value, bool):
        raise TypeError(f"{what} must be an int, not {type(value).__name__}")
    if not -2**31 <= value < 2**31:
        raise UdtError(E_ARGUMENT, f"{what} {value} is outside the 32-bit range")
    return value


def _utf8_input(data) -> bytes:
    """The bytes of data, which must be bytes-like: UTF-8 text to convert."""
    if not isinstance(data, (bytes, bytearray, memoryview)):
        raise TypeError(f"data must be bytes, not {type(data).__name__}")
    return bytes(data)

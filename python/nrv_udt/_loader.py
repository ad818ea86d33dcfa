"""Finding the engine library and the bundled data, and loading the library.

Both are looked for in the same order: an explicit argument, an environment
variable (NRV_UDT_LIBRARY, NRV_UDT_DATA), the package's own folder (a package
installed together with the library), and the install prefix that CMake
recorded in the generated module ``_install_prefix`` when it installed the
package.  A failed search says every place it looked.
"""
from __future__ import annotations

import ctypes
import os
import struct
import sys
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, List, Optional, Tuple

PACKAGE_FOLDER = Path(__file__).resolve().parent

LIBRARY_VARIABLE = "NRV_UDT_LIBRARY"
DATA_VARIABLE = "NRV_UDT_DATA"

# The machine field of a PE file's header, for each width the package loads.
_PE_MACHINES = {0x014C: 32, 0x8664: 64, 0xAA64: 64}


def checked_path(path: "os.PathLike[str] | str | bytes", what: str) -> str:
    """path as a str; ValueError, as os.open raises, when it holds a NUL,
    which would end it early where it goes to C as a NUL-ended string."""
    name = os.fsdecode(os.fspath(path))
    if "\0" in name:
        raise ValueError(f"{what} {name!r} holds a NUL character, which no path can hold")
    return name


def library_file_name(platform: Optional[str] = None) -> str:
    """The engine library's file name on the platform (sys.platform by default)."""
    platform = sys.platform if platform is None else platform
    if platform.startswith("win") or platform == "cygwin":
        return "nrv_udt_engine.dll"
    if platform == "darwin":
        return "libnrv_udt_engine.dylib"
    return "libnrv_udt_engine.so"


def python_width(pointer_size: Optional[int] = None) -> int:
    """The width in bits of this interpreter, which a DLL must match."""
    return 8 * (struct.calcsize("P") if pointer_size is None else pointer_size)


def library_loader(platform: Optional[str] = None) -> Callable[..., ctypes.CDLL]:
    """The ctypes class that loads the library with its calling convention.

    Every function of the engine is cdecl (its header declares NRV_CALL as
    __cdecl on Windows), so it is ctypes.CDLL everywhere: a 32-bit Windows
    Python must not take WinDLL (stdcall), and 64-bit Windows has a single
    convention.
    """
    return ctypes.CDLL


def pe_width(path: Path) -> Optional[int]:
    """32 or 64 for a Windows DLL of that width, None for any other file."""
    try:
        with open(path, "rb") as file:
            head = file.read(0x40)
            if len(head) < 0x40 or head[:2] != b"MZ":
                return None
            (offset,) = struct.unpack_from("<I", head, 0x3C)
            file.seek(offset)
            signature = file.read(6)
    except OSError:
        return None
    if len(signature) < 6 or signature[:4] != b"PE\0\0":
        return None
    (machine,) = struct.unpack_from("<H", signature, 4)
    return _PE_MACHINES.get(machine)


def _recorded_prefix() -> Optional[Tuple[Path, Path, Path]]:
    """(library folder, data folder, ini folder) recorded at install time, if any."""
    try:
        from . import _install_prefix  # type: ignore[attr-defined]
    except ImportError:
        return None
    prefix = Path(_install_prefix.PREFIX)
    return (prefix / _install_prefix.LIBRARY_DIR, prefix / _install_prefix.DATA_DIR,
            prefix / _install_prefix.LIBRARY_DIR)


@dataclass
class FoundLibrary:
    path: Path
    # The folder whose udtNNNNN.ini and udt_replace.ini readers read by default:
    # where the installed library keeps them.
    ini_folder: Path


def _candidates(explicit: Optional[os.PathLike], name: str) -> List[Tuple[str, Path, Path]]:
    """(how it was found, file, ini folder) in the order of the search."""
    found: List[Tuple[str, Path, Path]] = []

    def add(origin: str, place: Path, ini: Optional[Path] = None) -> None:
        file = place / name if place.is_dir() else place
        found.append((origin, file, ini if ini is not None else file.parent))

    if explicit is not None:
        add("the argument", Path(checked_path(explicit, "the library")))
        return found
    variable = os.environ.get(LIBRARY_VARIABLE)
    if variable:
        add(LIBRARY_VARIABLE, Path(variable))
    recorded = _recorded_prefix()
    add("the package folder", PACKAGE_FOLDER, recorded[2] if recorded else None)
    if recorded:
        add("the install prefix", recorded[0])
    return found


def find_library(explicit: Optional[os.PathLike] = None, platform: Optional[str] = None,
                 pointer_size: Optional[int] = None) -> FoundLibrary:
    """The engine library to load, by the search order above.

    On Windows a DLL of the other width than the interpreter's is passed
    over, and the error says which width was wanted.
    """
    platform = sys.platform if platform is None else platform
    name = library_file_name(platform)
    windows = name.endswith(".dll")
    width = python_width(pointer_size)
    looked: List[str] = []
    for origin, file, ini in _candidates(explicit, name):
        if not file.is_file():
            looked.append(f"{file} ({origin}): no such file")
            continue
        if windows:
            got = pe_width(file)
            if got != width:
                what = f"a {got}-bit DLL" if got else "not a Windows DLL"
                looked.append(f"{file} ({origin}): {what}")
                continue
        return FoundLibrary(file, ini)
    wanted = f"the {width}-bit {name}, as this Python is {width}-bit" if windows else name
    raise LookupError(
        f"cannot find {wanted}; looked at " + "; ".join(looked) +
        f". Give its path with library=..., or set {LIBRARY_VARIABLE}")


def find_data(explicit: Optional[os.PathLike] = None) -> Path:
    """The data folder, by the search order above; it must exist."""
    if explicit is not None:
        return Path(checked_path(explicit, "the data folder"))
    places: List[Tuple[str, Path]] = []
    variable = os.environ.get(DATA_VARIABLE)
    if variable:
        places.append((DATA_VARIABLE, Path(variable)))
    places.append(("the package folder", PACKAGE_FOLDER / "data"))
    recorded = _recorded_prefix()
    if recorded:
        places.append(("the install prefix", recorded[1]))
    for _, folder in places:
        if folder.is_dir():
            return folder
    raise LookupError(
        "cannot find the data folder; looked at " +
        "; ".join(f"{folder} ({origin}): no such folder" for origin, folder in places) +
        f". Give it with data=..., or set {DATA_VARIABLE}")


def load(found: FoundLibrary, platform: Optional[str] = None) -> ctypes.CDLL:
    """Loads the library file with its calling convention."""
    return library_loader(platform)(str(found.path))

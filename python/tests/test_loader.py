"""Where the package looks for the library and the data, and which file and
calling convention it takes on each platform.  No Windows Python runs here,
so the Windows choices are checked on fake DLL headers."""
from __future__ import annotations

import ctypes
import struct
from pathlib import Path

import pytest

import nrv_udt
from nrv_udt import _loader


@pytest.mark.parametrize("platform,name", [
    ("linux", "libnrv_udt_engine.so"), ("win32", "nrv_udt_engine.dll"),
    ("cygwin", "nrv_udt_engine.dll"), ("darwin", "libnrv_udt_engine.dylib"),
])
def test_file_name_and_calling_convention(platform: str, name: str) -> None:
    assert _loader.library_file_name(platform) == name
    # The engine's functions are cdecl on every platform, 32-bit Windows too.
    assert _loader.library_loader(platform) is ctypes.CDLL


def fake_dll(path: Path, machine: int) -> Path:
    path.parent.mkdir(parents=True, exist_ok=True)
    head = bytearray(0x80)
    head[:2] = b"MZ"
    struct.pack_into("<I", head, 0x3C, 0x40)
    head[0x40:0x46] = b"PE\0\0" + struct.pack("<H", machine)
    path.write_bytes(bytes(head))
    return path


@pytest.fixture
def places(tmp_path: Path, monkeypatch: pytest.MonkeyPatch):
    """An empty package folder, no recorded prefix and no variables."""
    package = tmp_path / "package"
    package.mkdir()
    monkeypatch.setattr(_loader, "PACKAGE_FOLDER", package)
    monkeypatch.setattr(_loader, "_recorded_prefix", lambda: None)
    monkeypatch.delenv(_loader.LIBRARY_VARIABLE, raising=False)
    monkeypatch.delenv(_loader.DATA_VARIABLE, raising=False)
    return tmp_path


@pytest.mark.parametrize("pointer_size,width", [(4, 32), (8, 64)])
def test_windows_takes_the_dll_of_the_interpreters_width(places: Path, monkeypatch, pointer_size,
                                                         width) -> None:
    x86 = fake_dll(places / "x86" / "nrv_udt_engine.dll", 0x014C)
    x64 = fake_dll(places / "package" / "nrv_udt_engine.dll", 0x8664)
    monkeypatch.setenv(_loader.LIBRARY_VARIABLE, str(x86.parent))
    found = _loader.find_library(platform="win32", pointer_size=pointer_size)
    assert found.path == (x86 if width == 32 else x64)
    (x86 if width == 32 else x64).unlink()
    with pytest.raises(LookupError) as raised:
        _loader.find_library(platform="win32", pointer_size=pointer_size)
    said = str(raised.value)
    assert f"the {width}-bit nrv_udt_engine.dll, as this Python is {width}-bit" in said
    assert f"a {96 - width}-bit DLL" in said and "NRV_UDT_LIBRARY" in said


def test_a_file_that_is_no_dll_is_passed_over(places: Path) -> None:
    (places / "package" / "nrv_udt_engine.dll").write_bytes(b"MZ" + bytes(100))
    with pytest.raises(LookupError, match="not a Windows DLL"):
        _loader.find_library(platform="win32", pointer_size=8)


def test_library_search_order(places: Path, monkeypatch) -> None:
    name = "libnrv_udt_engine.so"
    for folder in ("argument", "variable", "package", "prefix/lib"):
        (places / folder).mkdir(parents=True, exist_ok=True)
        (places / folder / name).write_bytes(b"")
    monkeypatch.setattr(_loader, "_recorded_prefix",
                        lambda: (places / "prefix/lib", places / "prefix/data", places / "prefix/lib"))
    monkeypatch.setenv(_loader.LIBRARY_VARIABLE, str(places / "variable" / name))

    def found(explicit=None):
        library = _loader.find_library(explicit, platform="linux")
        return library.path.parent.relative_to(places).as_posix(), \
            library.ini_folder.relative_to(places).as_posix()

    assert found(places / "argument") == ("argument", "argument")
    assert found(places / "argument" / name) == ("argument", "argument")
    assert found() == ("variable", "variable")
    monkeypatch.delenv(_loader.LIBRARY_VARIABLE)
    # The installed package's copy reads the prompt files of the installed library.
    assert found() == ("package", "prefix/lib")
    (places / "package" / name).unlink()
    assert found() == ("prefix/lib", "prefix/lib")
    (places / "prefix/lib" / name).unlink()
    with pytest.raises(LookupError) as raised:
        found()
    for place in ("the package folder", "the install prefix", str(places / "prefix/lib" / name)):
        assert place in str(raised.value)
    # An explicit argument is the only place looked at.
    with pytest.raises(LookupError, match="the argument"):
        found(places / "nowhere")


def test_data_search_order(places: Path, monkeypatch) -> None:
    for folder in ("argument", "variable", "package/data", "prefix/data"):
        (places / folder).mkdir(parents=True)
    monkeypatch.setattr(_loader, "_recorded_prefix",
                        lambda: (places / "prefix/lib", places / "prefix/data", places / "prefix/lib"))
    monkeypatch.setenv(_loader.DATA_VARIABLE, str(places / "variable"))
    assert _loader.find_data(places / "argument") == places / "argument"
    assert _loader.find_data() == places / "variable"
    monkeypatch.delenv(_loader.DATA_VARIABLE)
    assert _loader.find_data() == places / "package/data"
    (places / "package/data").rmdir()
    assert _loader.find_data() == places / "prefix/data"
    (places / "prefix/data").rmdir()
    with pytest.raises(LookupError, match="cannot find the data folder.*NRV_UDT_DATA"):
        _loader.find_data()


def test_open_says_what_it_looked_for(places: Path) -> None:
    with pytest.raises(nrv_udt.UdtError) as raised:
        nrv_udt.open(library=places / "missing.so")
    assert raised.value.status == nrv_udt.E_OPEN_FAILED
    assert str(places / "missing.so") in raised.value.message
    with pytest.raises(nrv_udt.UdtError, match="cannot be loaded"):
        nrv_udt.open(library=fake_dll(places / "libnrv_udt_engine.so", 0x8664))

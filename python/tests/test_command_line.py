"""python -m nrv_udt against udt convert: the same standard output and exit
status for the same options and input, and the same messages apart from
the program's name."""
from __future__ import annotations

import os
import pydoc
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import nrv_udt
from conftest import SOURCE_DIR, udt_convert

BUILDER = "{builder}"
CASES = [
    (["--level", "4", "Hi, there!"], b""),
    (["--lang", "1031", "--level", "2", "Größe: 5 € (ca.)"], b""),
    (["--level", "0", "Hello, world! 世界 😀 ελληνικά"], b""),
    (["--level", "4", "--", "- item one"], b""),
    (["--json", "Hi!", "ab"], b""),
    (["--items", "--level=3", "-f", "-"], b"a,b\n\xe2\x80\x93\n"),
    (["--numbers", "2", "--level", "1"], b"12345 678\r\n9\n"),
    (["--level", "5", "--custom", "011122222211", "A, b; c!"], b""),
    (["--level", "5", "x"], b""),                                   # warns: no row
    (["--level", "5", "--custom", "01112222221x", "a,"], b""),      # warns: not 0..3
    (["--mode", "4", "--color", "always", "A,"], b""),
    (["--mode", "5", "--plain", "", "ab"], b""),
    (["--data", BUILDER, "--mode", "4", "--mark", "&", "--color", "never", "+&x"], b""),
    (["--data", BUILDER, "--mode", "4", "--mark", "&", "--color", "always", "+&x&"], b""),
    (["--level", "4"], b"first line\nbad \xff line\nthird, line\nnul \0 here\n\nlast"),
    (["--json"], b"ok\n\xed\xa0\x80\n"),
    (["--level", "4", "--positions", "Hi, 世界 😀!"], b""),
    (["--items", "--positions", "--level", "2"], b"a,\n\xe2\x80\x93 b\n"),
    (["--positions", "--level", "4"], b"ok\nbad \xff\n\nlast, \xc3\xa9\0\n\xf0\x9f\x98\x80,\r\n"),
    (["--data", BUILDER, "--mode", "4", "--mark", "&", "--positions", "+&x&"], b""),
    (["--json", "--level", "4"], b"\xc3\xa9,\xf0\x9f\x98\x80\n"),
    (["--mode", "4", "--code-points", "--repeats", "4", "--numbers-in-context",
      "ok 👍🏽 !!!! 1,000.5"], b""),
    (["--level", "4", "--repeats", "3", "--positions", "Wow!!!!!! a"], b""),
    (["--json", "--code-points", "--level", "4", "😀👍🏽,,,,"], b""),
    (["--repeats", "1", "x"], b""),
    (["--lang", "1234", "x"], b""),
    (["--lang", "100000", "--level", "4", "a,"], b""),
    # Faults in the command line.
    (["--level", "9", "x"], b""), (["--bogus", "x"], b""), (["-5 degrees"], b""),
    (["--items", "--json", "x"], b""), (["-f", "x", "y"], b""), (["--custom", "0111", "x"], b""),
    (["--color", "blue", "x"], b""), (["--piece", "3", "x"], b""), (["--level"], b""),
    (["--items=yes", "x"], b""), (["-f", "/nonexistent/file"], b""),
]


def normalised(stderr: bytes, program: bytes) -> bytes:
    return stderr.replace(program + b": ", b"PROGRAM: ").replace(
        b"'python -m nrv_udt --help'", b"'udt convert --help'")


@pytest.mark.parametrize("arguments,stdin", CASES, ids=[" ".join(a)[:40] for a, _ in CASES])
def test_same_as_udt_convert(tool: Path, data: Path, builder_data: Path, arguments, stdin) -> None:
    arguments = [str(builder_data) if a == BUILDER else a for a in arguments]
    if "--data" not in arguments:
        arguments = ["--data", str(data), *arguments]
    expected = udt_convert(tool, arguments, stdin)
    done = subprocess.run([sys.executable, "-m", "nrv_udt", *arguments], input=stdin,
                          capture_output=True, timeout=60)
    assert (done.stdout, done.returncode) == (expected.stdout, expected.returncode)
    if expected.returncode == 0 or b"Init answered" not in expected.stderr:
        assert normalised(done.stderr, b"nrv_udt") == normalised(expected.stderr, b"udt")
    else:
        # The engine words a failed start in its own way; it names the same file.
        assert done.stderr.split(b":")[1] == expected.stderr.split(b":")[1]


def test_help_and_the_done_check(tool: Path, data: Path) -> None:
    done = subprocess.run([sys.executable, "-m", "nrv_udt", "--help"], capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 0 and done.stdout.startswith("usage: python -m nrv_udt")
    check = subprocess.run([sys.executable, "-c", 'import nrv_udt; print(nrv_udt.open()'
                            '.reader(level=4).convert("Hi, there!"))'], capture_output=True,
                           timeout=60)
    assert check.stdout == udt_convert(tool, ["--level", "4", "Hi, there!"]).stdout
    assert check.stdout == b"Hi comma  there exclamation mark \n"


def test_help_explains_levels_modes_and_sets() -> None:
    text = pydoc.render_doc(nrv_udt, renderer=pydoc.plaintext)
    for word in ("Levels", "Modes", "Sets", "EVERY_UNIT", "NRV_UDT_LIBRARY", "position"):
        assert word in text
    assert (Path(nrv_udt.__file__).parent / "py.typed").is_file()
    assert nrv_udt.__version__ == (SOURCE_DIR / "VERSION").read_text().split()[0]


def test_pip_installs_offline(tmp_path: Path, tool: Path) -> None:
    if subprocess.run([sys.executable, "-m", "pip", "--version"], capture_output=True).returncode:
        pytest.skip("pip is not installed (Debian package python3-pip)")
    source = tmp_path / "source"
    shutil.copytree(Path(nrv_udt.__file__).parents[1], source,
                    ignore=shutil.ignore_patterns("tests", "__pycache__", "build", "*.egg-info"))
    # A package that carries the library and the data in its own folder.
    shutil.copy(os.environ["NRV_UDT_LIBRARY"], source / "nrv_udt" / "libnrv_udt_engine.so")
    shutil.copytree(os.environ["NRV_UDT_DATA"], source / "nrv_udt" / "data",
                    ignore=shutil.ignore_patterns("CMakeFiles", "*.cmake"))
    target = tmp_path / "site"
    done = subprocess.run([sys.executable, "-m", "pip", "install", "--no-build-isolation",
                           "--no-index", "--no-deps", "--quiet", "--target", str(target),
                           str(source)], capture_output=True, text=True, timeout=240)
    assert done.returncode == 0, done.stdout + done.stderr
    for name in ("__init__.py", "py.typed", "libnrv_udt_engine.so", "data/Chr01033.udt"):
        assert (target / "nrv_udt" / name).is_file(), name
    environment = {k: v for k, v in os.environ.items() if not k.startswith("NRV_UDT_")}
    environment["PYTHONPATH"] = str(target)
    check = subprocess.run([sys.executable, "-c", "import nrv_udt; e = nrv_udt.open(); "
                            "print(e.data_folder); print(e.reader(level=4).convert('a, b'))"],
                           capture_output=True, text=True, env=environment, timeout=60, cwd=tmp_path)
    assert check.stdout == f"{target / 'nrv_udt' / 'data'}\na comma  b\n", check.stderr

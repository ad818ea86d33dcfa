"""Fixtures of the package's tests: the built library, data and udt, named
by NRV_UDT_LIBRARY, NRV_UDT_DATA and NRV_UDT_TOOL (the CTest test sets
them), and small data files built with udt."""
from __future__ import annotations

import os
import subprocess
from pathlib import Path
from typing import List, Sequence

import pytest

import nrv_udt

SOURCE_DIR = Path(os.environ.get("NRV_UDT_SOURCE_DIR", Path(__file__).resolve().parents[2]))


def _required(variable: str) -> Path:
    value = os.environ.get(variable)
    if not value:
        pytest.exit(f"set {variable} (the CTest test python.pytest sets it)", returncode=2)
    return Path(value)


@pytest.fixture(scope="session")
def data() -> Path:
    return _required("NRV_UDT_DATA")


@pytest.fixture(scope="session")
def tool() -> Path:
    return _required("NRV_UDT_TOOL")


@pytest.fixture(scope="session")
def english(data: Path):
    with nrv_udt.open(1033, data) as engine:
        yield engine


def udt_convert(tool: Path, arguments: Sequence[str], stdin: bytes = b"") -> subprocess.CompletedProcess:
    return subprocess.run([str(tool), "convert", *arguments], input=stdin, capture_output=True,
                          timeout=60)


def udt_output(tool: Path, arguments: Sequence[str], text: str) -> str:
    """What udt convert prints for one line of text, without the line end."""
    done = udt_convert(tool, [*arguments, "--", text])
    assert done.returncode == 0, done.stderr.decode()
    return done.stdout.decode("utf-8")[:-1]


def write_source(path: Path, records: List[str]) -> None:
    path.write_text("version 22\nlanguage 1033 en-US\n" + "".join(r + "\n" for r in records),
                    encoding="utf-8")


@pytest.fixture(scope="session")
def builder_data(tool: Path, tmp_path_factory) -> Path:
    """A folder whose Chr01033.udt has the builder's example records: x and y
    read as themselves, 1..5 digits, a blank, + the name "pk", % a capital
    named "mq " (ending in a blank), & a unit without N (so mode 4 marks
    it), and ~ of a class no level has."""
    folder = tmp_path_factory.mktemp("builder_data")
    source = folder / "examples.txt"
    write_source(source, [
        'U+0020\t0\t-\t"space"', 'U+0025\t8\tCN\t"mq "', 'U+0026\t8\t-\t"amp"',
        'U+002B\t8\tN\t"pk"', 'U+0031\t3\tN\t"one"', 'U+0032\t3\tN\t"two"',
        'U+0033\t3\tN\t"three"', 'U+0034\t3\tN\t"four"', 'U+0035\t3\tN\t"five"',
        'U+0078\t2\tN\t"ex"\t"letter ex"', 'U+0079\t2\tN\t"why"', 'U+007E\t99\tN\t"tilde"',
    ])
    done = subprocess.run([str(tool), "build", str(source), "-o", str(folder / "Chr01033.udt"), "-q"],
                          capture_output=True, timeout=60)
    assert done.returncode == 0, done.stderr.decode()
    return folder

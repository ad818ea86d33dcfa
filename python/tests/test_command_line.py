"""python -m nrv_udt against udt convert: the same standard output and exit
status for the same options and input, and the same messages apart from
the program's name."""
from __future__ import annotations

import json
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


def run_both(tool: Path, arguments, stdin: bytes):
    """python -m nrv_udt and udt convert, on one thread and on three, on the
    same input: (stdout, exit status, stderr with the program's name left out) of each."""
    runs = [[sys.executable, "-m", "nrv_udt", *arguments], [str(tool), "convert", *arguments],
            [str(tool), "convert", "-j", "3", *arguments]]
    results = []
    for command in runs:
        done = subprocess.run(command, input=stdin, capture_output=True, timeout=60)
        program = b"nrv_udt" if command[0] == sys.executable else b"udt"
        results.append((done.stdout, done.returncode, normalised(done.stderr, program)))
    return results


# Lines longer than a piece (32768 units by default), good and bad, in
# every form of output, with digits in pairs, marks and surrogate pairs at
# the cuts.
LONG = b"x, y " * 8000
LONG_CASES = [
    ("bad after two pieces", [], LONG * 2 + b"\xff, z\nlast, line\n"),
    ("bad after two pieces", ["--json"], LONG * 2 + b"\xff, z\nlast, line\n"),
    ("bad after two pieces", ["--items", "--positions"], b"a,\n" + LONG * 2 + b"\xff\nb\n"),
    ("bad after two pieces", ["--positions"], b"a,\n" + LONG * 2 + b"\xe2\x82x\nb\n"),
    ("a NUL after two pieces", ["--items"], b"ok\n" + LONG * 2 + b"\0 x\n"),
    ("bad in the first piece", [], b"a \xff" + LONG + b"\nok\n"),
    ("cut short at the end", [], LONG + b"\xe2\x82"),
    ("good, with CR LF", ["--items"], LONG + b"\r\na\r\n"),
    ("digits in pairs", ["--numbers", "2", "--piece", "100"],
     b"12 345 6789 " * 3000 + b"\xff\n1 2\n"),
    ("marks and pairs", ["--mode", "4", "--mark", ",", "--color", "always", "--piece", "37"],
     "a, \U0001F600b,\u00e9 ".encode() * 2000 + b"\0\n"),
]


@pytest.mark.parametrize("what,options,stdin", LONG_CASES,
                         ids=[f"{w} {' '.join(o)}" for w, o, _ in LONG_CASES])
def test_long_and_bad_lines_as_udt_convert(tool: Path, data: Path, what: str, options,
                                           stdin: bytes) -> None:
    python, udt, threads = run_both(tool, ["--data", str(data), "--level", "4", *options], stdin)
    assert python == udt
    assert threads == udt


# A line of the good part, then the fault and more, then a good line: with
# pieces of 16 units, the bad line gives the output of the pieces of the good
# part that begin more than 16 units before the fault, as udt convert --json
# cuts the good part alone.
GOOD = "ab, cd " * 30
FAULTS = [
    (GOOD, b"\xff", b" more", "invalid UTF-8 at column 211"),
    (GOOD, b"\0", b" \xff", "a NUL character at column 211, which would end the text for the "
     "library"),
    (GOOD, b"\xe2\x82", b"\0", "invalid UTF-8 at column 211"),
    (GOOD[:16], b"\xff", GOOD.encode(), "invalid UTF-8 at column 17"),
    ("a", b"\0", b"b\xff", "a NUL character at column 2, which would end the text for the "
     "library"),
]


@pytest.mark.parametrize("program", ["python", "udt", "udt -j 3"])
@pytest.mark.parametrize("good,fault,rest,report", FAULTS,
                         ids=[f"{len(g)} units, {f!r}" for g, f, _, _ in FAULTS])
def test_a_bad_line_gives_its_pieces_before_the_fault(tool: Path, data: Path, program: str,
                                                      good: str, fault: bytes, rest: bytes,
                                                      report: str) -> None:
    options = ["--data", str(data), "--level", "4", "--piece", "16"]
    done = udt_convert(tool, [*options, "--json", "--", good])
    pieces = [json.loads(line) for line in done.stdout.decode().splitlines()]
    before, start = [], 0
    for piece in pieces:
        if len(good) - start > 16:
            before.append(piece["output"])
        start += len(piece["text"])
    expected = "".join(before) + ("\n" if before else "") + "last comma  line\n"
    command = ([sys.executable, "-m", "nrv_udt"] if program == "python" else
               [str(tool), "convert", *program.split()[1:]])
    done = subprocess.run([*command, *options], input=good.encode() + fault + rest +
                          b"\nlast, line\n", capture_output=True, timeout=60)
    assert done.stdout.decode() == expected
    assert done.returncode == 1
    assert done.stderr.decode().splitlines()[0].endswith(f" standard input:1: {report}")


def test_both_helps_say_what_a_bad_line_gives(tool: Path) -> None:
    def bad_lines_and_pieces(command: list) -> list:
        text = subprocess.run(command, capture_output=True, text=True, timeout=60).stdout
        return [" ".join(p.split()) for p in text[text.index("A bad line"):].split("\n\n")[:3]]

    told = bad_lines_and_pieces([str(tool), "convert", "--help"])
    assert bad_lines_and_pieces([sys.executable, "-m", "nrv_udt", "--help"]) == told
    assert told[2].endswith("and nothing of the rest of the line.")


def test_a_long_line_takes_little_memory(tool: Path, data: Path) -> None:
    """A 4 MB line within 128 MiB of address space, where holding the line
    and its output, items and positions whole takes several hundred."""
    resource = pytest.importorskip("resource")
    line = "Hello, world! 12:30 (ok) \u4e00\uac00 \U0001F600 ".encode() * 100000 + b"\n"

    def limited() -> None:
        resource.setrlimit(resource.RLIMIT_AS, (128 << 20, 128 << 20))

    arguments = ["--data", str(data), "--level", "4"]
    done = subprocess.run([sys.executable, "-m", "nrv_udt", *arguments], input=line,
                          capture_output=True, timeout=60, preexec_fn=limited)
    assert done.returncode == 0, done.stderr.decode()[-500:]
    assert done.stdout == udt_convert(tool, arguments, line).stdout

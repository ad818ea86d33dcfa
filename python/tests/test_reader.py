"""The reader against the results of the C tests and of udt convert, which
converts through the nine exports of the other library."""
from __future__ import annotations

import gc
import hashlib
import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import nrv_udt
from conftest import SOURCE_DIR, udt_output

# The builder's worked examples: (text, numbers mode, expected) with the
# builder data at level 1, x, y and the digits plain.
BUILDER_CASES = [
    ("x  y", 0, "x  y"),          # a run of blanks collapses; a char after it gets one more
    ("+ x", 0, " pk  x"),         # a blank after a name writes nothing
    ("+x", 0, " pk  x"),          # a char after a name stands two blanks after it
    ("%", 0, " Caps  mq "),       # capital prompt; a name ending in a blank gets no other
    ("123x", 0, "123x"),
    ("123x", 1, " 1 2 3x"),
    ("123x", 2, "12 3x"),         # digits in pairs; a char ends the open pair
    ("123 45", 2, "12 3 4 5"),    # a pair begun before a blank is completed after it
    ("+1", 0, " pk 1"),
    ("  x", 0, "  x"),
    ("123", 2, "12 3"),
    ("12", 2, "12 "),
    ("1+2", 2, "1 pk 2 "),        # a digit pair is not closed by a name
    ("x~y", 0, "xy"),             # a unit of a class no level has is dropped
    ("xzy", 0, "xy"),             # so is a unit without a record
]


@pytest.mark.parametrize("text,numbers,expected", BUILDER_CASES)
def test_worked_examples(builder_data: Path, text: str, numbers: int, expected: str) -> None:
    with nrv_udt.open(1033, builder_data) as engine, \
            engine.reader(level=1, numbers=numbers, plain="xy12345", ini_folder=None) as reader:
        assert reader.convert(text) == expected


def test_marks_second_names_and_a_nul(builder_data: Path) -> None:
    with nrv_udt.open(1033, builder_data) as engine:
        with engine.reader(level=1, plain="xy12345", ini_folder=None) as reader:
            assert [(i.text, i.attribute) for i in reader.items("+&x")] == [
                (" ", 0), ("p", 0), ("k", 0), (" ", 0), ("&", nrv_udt.ATTRIBUTE_MARKED),
                (" ", 0), ("x", 0)]
            assert reader.items("&")[0].marked
            # A NUL is a unit like another unless the text is to stop there.
            assert reader.convert("x\0y") == "xy"
            assert reader.convert("x\0y", stop_at_nul=True) == "x"
        with engine.reader(mode=5, ini_folder=None) as reader:
            assert reader.convert("x x") == " letter ex  space  letter ex "


SENTENCES = {
    1033: ["Hello, world! Is it 12:30? Yes; \"quotes\" (and brackets) cost $5 - 50% off.",
           "A mixed line: café 世界 😀 ελληνικά, 3.14 € & <tags> [1] {2} #hash @at",
           "UPPER lower 0123456789 ~`^_|\\/"],
    1031: ["Größe: 5 € (ca.), Straße! „Zitat“ – Ende."],
}
SETTINGS = [
    ({"level": level}, ["--level", str(level)]) for level in range(5)
] + [
    ({"level": 5, "custom": "011122222211"}, ["--level", "5", "--custom", "011122222211"]),
    ({"level": 5, "custom": "013322222211"}, ["--level", "5", "--custom", "013322222211"]),
    ({"level": 5}, ["--level", "5"]),
    ({"level": 2, "numbers": 1}, ["--level", "2", "--numbers", "1"]),
    ({"level": 2, "numbers": 2}, ["--level", "2", "--numbers", "2"]),
    ({"mode": 4}, ["--mode", "4"]),
    ({"mode": 5}, ["--mode", "5"]),
    ({"level": 0, "plain": "abcdefghijklmnopqrstuvwxyz "}, ["--plain", "abcdefghijklmnopqrstuvwxyz "]),
    ({"level": 0, "plain": None}, ["--plain", ""]),
    ({"level": 3, "blank": ",.;"}, ["--level", "3", "--blank", ",.;"]),
    ({"mode": 4, "mark": ",!"}, ["--mode", "4", "--mark", ",!"]),
]


@pytest.mark.parametrize("language", sorted(SENTENCES))
@pytest.mark.parametrize("settings,options", SETTINGS, ids=[" ".join(o) for _, o in SETTINGS])
def test_levels_and_sets_give_what_the_exports_give(data: Path, tool: Path, language: int,
                                                    settings: dict, options: list) -> None:
    with nrv_udt.open(language, data) as engine, engine.reader(**{"level": 0, **settings}) as reader:
        for text in SENTENCES[language]:
            expected = udt_output(tool, ["--lang", str(language), "--data", str(data),
                                         "--color", "never", *options], text)
            assert reader.convert(text) == expected, text


def test_items_and_a_long_text_give_what_the_exports_give(english: nrv_udt.Engine,
                                                          tool: Path, data: Path) -> None:
    # Longer than the reader's first array, so the array grows once.
    text = " ".join((SOURCE_DIR / "bench/corpus/english.txt").read_text("utf-8").split())[:6000]
    done = subprocess.run([str(tool), "convert", "--data", str(data), "--level", "4", "--json",
                           "--", text], capture_output=True, timeout=60)
    expected = json.loads(done.stdout)["items"]
    with english.reader(level=4) as reader:
        items = reader.items(text)
        assert [(i.unit, i.attribute) for i in items] == [(e["unit"], e["attribute"]) for e in expected]
        assert all(i.text == chr(i.unit) for i in items)
        positions = [i.position for i in items]
        assert positions == sorted(positions) and all(0 <= p < len(text) for p in positions)
        assert reader.convert(text) == "".join(i.text for i in items)
        assert reader.convert("") == "" and reader.items("") == []


def test_item_positions_are_indices_of_the_text(english: nrv_udt.Engine) -> None:
    # Every item of a name has its character's index; a character above
    # U+FFFF, two UTF-16 units, still counts as one character of the str.
    with english.reader(level=4) as reader:
        text = "\U0001F600a,b"
        by_position: dict = {}
        for item in reader.items(text):
            by_position.setdefault(item.position, []).append(item.text)
        assert "".join(by_position[1]).strip() == "a"
        assert "".join(by_position[2]).strip() == reader.convert(",").strip()
        assert "".join(by_position[3]).strip() == "b"
        plain = reader.items(text, positions=False)
        assert [item[:3] for item in plain] == [item[:3] for item in reader.items(text)]
        assert {item.position for item in plain} == {None}


# Texts longer than a piece (32768 units), which convert takes in pieces as
# udt convert takes a long line: cut after a blank, or in a stretch without
# one before a surrogate pair, with digit pairs and marks across the cuts.
# At level 5 with a row that names class 0, the builder's blank, whose record
# lacks N, is marked: there the pieces differ from one call on the whole text.
LONG_TEXTS = [
    ("builder", {"level": 5, "custom": "211111111111", "plain": "xy"},
     ["--level", "5", "--custom", "211111111111", "--plain", "xy"], "x+ " * 30000),
    ("english", {"level": 2, "numbers": 2}, ["--level", "2", "--numbers", "2"],
     "12 345 \U0001F600 6789, " * 5000),
    ("english", {"mode": 4, "mark": ","}, ["--mode", "4", "--mark", ","],
     "a, \U0001F600b,\u00e9 " * 9000),
    ("english", {"level": 4}, ["--level", "4"], "ab\u4e00\U0001F600!" * 15000),
]


@pytest.mark.parametrize("folder,settings,options,text", LONG_TEXTS,
                         ids=[" ".join(o) for _, _, o, _ in LONG_TEXTS])
def test_a_long_text_goes_in_pieces_as_udt_convert_takes_it(data: Path, builder_data: Path,
                                                             tool: Path, folder: str,
                                                             settings: dict, options: list,
                                                             text: str) -> None:
    folder_path = builder_data if folder == "builder" else data
    done = subprocess.run([str(tool), "convert", "--data", str(folder_path), "--json", *options],
                          input=text.encode("utf-8"), capture_output=True, timeout=60)
    pieces = [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]
    assert len(pieces) > 1
    with nrv_udt.open(1033, folder_path) as engine, engine.reader(**settings) as reader:
        converted = reader.convert(text)
        assert converted == "".join(piece["output"] for piece in pieces)
        if folder == "builder":
            assert converted != "".join(item.text for item in reader.items(text))


def test_a_long_text_converts_in_little_memory(data: Path, tool: Path) -> None:
    """3.5 M characters within 160 MiB of address space, where the engine's
    room for the whole text alone takes more."""
    resource = pytest.importorskip("resource")
    code = ("import hashlib, sys, nrv_udt\n"
            "text = sys.stdin.read()\n"
            "with nrv_udt.open(1033, sys.argv[1]) as engine, engine.reader(level=4) as reader:\n"
            "    print(hashlib.sha256(reader.convert(text).encode()).hexdigest())\n")
    text = "Hello, world! 12:30 (ok) \u4e00 " * 130000

    def limited() -> None:
        resource.setrlimit(resource.RLIMIT_AS, (160 << 20, 160 << 20))

    done = subprocess.run([sys.executable, "-c", code, str(data)], input=text.encode(),
                          capture_output=True, timeout=60, preexec_fn=limited)
    assert done.returncode == 0, done.stderr.decode()[-500:]
    expected = subprocess.run([str(tool), "convert", "--data", str(data), "--level", "4"],
                              input=text.encode(), capture_output=True, timeout=60).stdout
    assert done.stdout.decode().strip() == hashlib.sha256(expected[:-1]).hexdigest()


# Every path that goes to the engine as a NUL-ended string, and the folder
# that languages() lists.
NUL_PATHS = {
    "data": lambda data, library: nrv_udt.open(1033, f"{data}\0/x"),
    "data as a Path": lambda data, library: nrv_udt.open(1033, Path(f"{data}\0x")),
    "data as bytes": lambda data, library: nrv_udt.open(1033, os.fsencode(data) + b"\0"),
    "library": lambda data, library: nrv_udt.open(1033, data, f"{library}\0x"),
    "ini folder": lambda data, library: nrv_udt.open(1033, data).reader(ini_folder=f"{data}\0x"),
    "languages": lambda data, library: nrv_udt.Engine.languages(f"{data}\0x"),
}


@pytest.mark.parametrize("what", NUL_PATHS)
def test_a_path_that_holds_a_nul_is_refused(data: Path, what: str) -> None:
    with pytest.raises(ValueError, match="holds a NUL character"):
        NUL_PATHS[what](data, os.environ["NRV_UDT_LIBRARY"])


def test_settings_change_on_a_reader_and_bad_values_change_nothing(english: nrv_udt.Engine) -> None:
    with english.reader(level=0) as reader:
        assert reader.convert("a, b") == "a,  b"
        reader.level = 4
        assert reader.convert("a, b") == "a comma  b"
        for change in (lambda: setattr(reader, "level", 6), lambda: setattr(reader, "numbers", 3),
                       lambda: reader.set_custom_row("0111"), lambda: reader.set_prompt("a\0b"),
                       lambda: reader.set_replacement("a\0", "bc")):
            with pytest.raises(nrv_udt.UdtError) as raised:
                change()
            assert raised.value.status == nrv_udt.E_ARGUMENT
        assert (reader.level, reader.convert("a, b")) == (4, "a comma  b")
        reader.set_prompt("Up ")
        reader.set_sets(plain="bc")
        assert reader.convert("Ab") == " Up  a  b"
        reader.set_replacement("b", "c")
        assert reader.convert("Ab") == " Up  a  c"


def test_the_library_folder_gives_the_prompt(data: Path, tool: Path) -> None:
    # The German prompt file beside the library, as Init reads it.
    with nrv_udt.open(1031, data) as engine:
        with engine.reader(level=0, plain="") as reader:
            assert reader.convert("A") == udt_output(tool, ["--lang", "1031", "--plain", ""], "A")
            assert reader.convert("A").startswith(" groß ")
        with engine.reader(level=0, plain="", ini_folder=None) as reader:
            assert reader.convert("A").startswith(" Caps ")


def test_languages_lists_the_folder(data: Path, tool: Path, builder_data: Path) -> None:
    listed = subprocess.run([str(tool), "languages", "--data", str(data)], capture_output=True,
                            timeout=60, text=True).stdout.splitlines()[1:]
    languages = nrv_udt.Engine.languages(data)
    assert [str(language.number) for language in languages] == [line.split()[0] for line in listed]
    assert languages[0].locale == listed[0].split()[1]
    assert nrv_udt.Engine.languages(builder_data) == [nrv_udt.Language(1033, None, None)]


@pytest.mark.parametrize("bad", ["missing folder", "corrupt file", "empty file"])
def test_a_data_folder_that_cannot_be_used(tmp_path: Path, bad: str) -> None:
    folder = tmp_path / "data"
    status, said = {
        "missing folder": (nrv_udt.E_OPEN_FAILED, "Chr01033.udt"),
        "corrupt file": (nrv_udt.E_INVALID_FILE, "check word"),
        "empty file": (nrv_udt.E_MAPPING_FAILED, "Chr01033.udt"),
    }[bad]
    if bad != "missing folder":
        folder.mkdir()
        source = SOURCE_DIR / "tests/bad_data/files/check_word_wrong.udt"
        shutil.copy(source, folder / "Chr01033.udt")
        if bad == "empty file":
            (folder / "Chr01033.udt").write_bytes(b"")
    with pytest.raises(nrv_udt.UdtError) as raised:
        nrv_udt.open(1033, folder)
    assert raised.value.status == status
    assert said in raised.value.message and str(folder) in raised.value.message
    assert raised.value.status_name == nrv_udt.STATUS_NAMES[status]


@pytest.mark.parametrize("text", [b"bytes", None, 5, ["a"]])
def test_text_that_is_not_a_str(english: nrv_udt.Engine, text: object) -> None:
    with english.reader() as reader:
        with pytest.raises(TypeError, match="text must be a str"):
            reader.convert(text)  # type: ignore[arg-type]
        with pytest.raises(TypeError):
            reader.items(text)  # type: ignore[arg-type]


def test_closed_objects_raise_and_close_in_order(data: Path) -> None:
    engine = nrv_udt.open(1033, data)
    kept = engine.reader()
    with engine.reader() as reader:
        assert reader.convert("a") == "a"
    with pytest.raises(nrv_udt.UdtError, match="reader is closed"):
        reader.convert("a")
    with engine:
        pass
    assert engine.closed and kept.closed, "closing the engine closes its readers first"
    for use in (lambda: kept.convert("a"), lambda: kept.items("a"), engine.reader,
                lambda: setattr(kept, "level", 1), lambda: engine.__enter__()):
        with pytest.raises(nrv_udt.UdtError) as raised:
            use()
        assert raised.value.status == nrv_udt.E_ARGUMENT
    engine.close()
    kept.close()
    # Objects left to the collector close themselves.
    for _ in range(50):
        nrv_udt.open(1033, data).reader().convert("a")
    gc.collect()


def test_status_names_are_the_engines(english: nrv_udt.Engine) -> None:
    library = english._lib
    assert nrv_udt.STATUS_NAMES == tuple(library.nrv_status_name(s).decode()
                                         for s in range(len(nrv_udt.STATUS_NAMES)))
    assert library.nrv_status_name(len(nrv_udt.STATUS_NAMES)) == b"unknown status"

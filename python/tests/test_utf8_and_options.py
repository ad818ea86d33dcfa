"""UTF-8 through the engine (Reader.convert_utf8, convert_bytes, and convert,
which takes that path where it can) against the UTF-16 conversion, and the
reading options of Engine.reader on a small language with the companion
file's texts."""
from __future__ import annotations

import subprocess
from pathlib import Path

import pytest

import nrv_udt
from conftest import write_source

TEXTS = [
    "Hello, world! Is it 12:30?",
    "caf\u00e9 \u4e16\u754c \U0001F600 \u03b5\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac, \u0627\u0644\u0639\u0631\u0628\u064a\u0629",
    "\U0001F44D\U0001F3FD \U0001F600\U0001F600 1\u20e3",
    "tab\there\u00a0nbsp\u2013dash\u2026",
    "x\0y",
    "",
]


def joined(items: list) -> str:
    """The items' units as one str, pairs as one character."""
    return "".join(i.text for i in items).encode("utf-16-le", "surrogatepass").decode(
        "utf-16-le", "surrogatepass")


def byte_offsets(text: str) -> list:
    """The byte offset in text's UTF-8 of each of its characters."""
    offsets, at = [], 0
    for character in text:
        offsets.append(at)
        at += len(character.encode("utf-8"))
    return offsets


@pytest.mark.parametrize("settings", [{"level": 0}, {"level": 4}, {"mode": 4, "mark": ",!"},
                                      {"level": 2, "numbers": 2}])
@pytest.mark.parametrize("text", TEXTS)
def test_utf8_gives_what_the_utf16_items_give(english: nrv_udt.Engine, settings: dict,
                                              text: str) -> None:
    with english.reader(**settings) as reader:
        items = reader.items(text)
        output = reader.convert_utf8(text.encode("utf-8"))
        assert output.data.decode("utf-8") == joined(items)
        # Each item's bytes carry its attribute and its character's offset.
        offsets = byte_offsets(text)
        attributes, positions = [], []
        for item in items:
            n = 2 if 0xD800 <= item.unit <= 0xDFFF else len(item.text.encode("utf-8"))
            attributes += [item.attribute] * n
            positions += [offsets[item.position]] * n
        assert list(output.attributes) == attributes
        assert list(output.positions) == positions
        assert reader.convert_bytes(text.encode("utf-8")) == output.data
        assert reader.convert(text) == joined(items)
        runs = output.marked_runs()
        assert b"".join(run for _, run in runs) == output.data
        assert all(a != b for (a, _), (b, _) in zip(runs, runs[1:]))
        assert [marked for marked, run in runs for _ in run] == \
            [a == nrv_udt.ATTRIBUTE_MARKED for a in attributes]


@pytest.mark.parametrize("bad", [
    b"ab\x80", b"\xc3\xa9\xa9", b"a\xff", b"x\xc0\x80", b"\xe0\x80\xaf", b"ab\xed\xa0\x80",
    b"\xf4\x90\x80\x80", b"abc\xe2\x82", b"\xe2\x82a", b"\xf0\x9f\x98", b"\xf5\x80\x80\x80",
])
def test_bad_utf8_is_found_where_python_finds_it(english: nrv_udt.Engine, bad: bytes) -> None:
    with pytest.raises(UnicodeDecodeError) as python:
        bad.decode("utf-8")
    with english.reader(level=4) as reader:
        for convert in (reader.convert_utf8, reader.convert_bytes):
            with pytest.raises(nrv_udt.UdtError) as raised:
                convert(bad)
            assert raised.value.status == nrv_udt.E_BAD_UTF8
            assert raised.value.offset == python.value.start


def test_lone_surrogates_and_the_stop_flag(english: nrv_udt.Engine) -> None:
    with english.reader(level=0) as reader:
        # No UTF-8 form: convert goes through UTF-16 and keeps them.
        assert reader.convert("a\ud800b") == joined(reader.items("a\ud800b"))
        assert "\ud800" in reader.convert("a\ud800b")
        reader.set_replacement("b", "\ud83d")
        # From the reader's pair: U+FFFD in UTF-8, the surrogate itself in convert.
        assert reader.convert_bytes(b"ab") == "a\ufffd".encode("utf-8")
        assert reader.convert("ab") == "a\ud83d"
        reader.set_replacement("", "")
        assert reader.convert_bytes(b"a\0\xff", stop_at_nul=True) == b"a"
        assert reader.convert("a\0b", stop_at_nul=True) == "a"
        with pytest.raises(TypeError):
            reader.convert_bytes("text")  # type: ignore[arg-type]


# A language with what the options read: a code point above U+FFFF, a
# sequence, the pseudo-code of surrogates, digits and the language's texts.
OPTION_RECORDS = [
    'U+002C\t5\tN\t"comma"', 'U+002E\t5\tN\t"dot"', 'U+0031\t3\tN\t"one"', 'U+0032\t3\tN\t"two"',
    'U+0030\t3\tN\t"zero"', 'U+0078\t2\tN\t"ex"', 'U+0020\t0\tN\t"space"',
    'U+1F600\t10\tN\t"grinning face"', 'U+1001D\t10\tN\t"half"', 'U+1F44D\t10\tN\t"thumbs up"',
    'U+1F3FD\t10\tN\t"medium skin tone"',
    'U+1F44D U+1F3FD\t10\tN\t"thumbs up: medium skin tone"',
    'repeat-template "{name} times {count}"', 'decimal-separator "."', 'decimal-word "point"',
    'group-separator ","', 'grouping 3 3',
]


@pytest.fixture(scope="module")
def option_data(tool: Path, tmp_path_factory) -> Path:
    folder = tmp_path_factory.mktemp("option_data")
    source = folder / "options.txt"
    write_source(source, OPTION_RECORDS)
    done = subprocess.run([str(tool), "build", str(source), "-o", str(folder / "Chr01033.udt"),
                           "-q"], capture_output=True, timeout=60)
    assert done.returncode == 0, done.stderr.decode()
    assert (folder / "Seq01033.udt").is_file()
    return folder


@pytest.mark.parametrize("options,text,without,with_options", [
    ({"code_points": True}, "\U0001F600", " half  half ", " grinning face "),
    ({"code_points": True}, "\U0001F44D\U0001F3FD", " half  half  half  half ",
     " thumbs up: medium skin tone "),
    ({"repeats": 3}, "xxxx", " ex  ex  ex  ex ", " ex times 4 "),
    ({"repeats": 5}, "xxxx", " ex  ex  ex  ex ", " ex  ex  ex  ex "),
    ({"numbers_in_context": True}, "1,000.2", " one  comma  zero  zero  zero  dot  two ",
     " one  zero  zero  zero  point  two "),
])
def test_reading_options(option_data: Path, options: dict, text: str, without: str,
                         with_options: str) -> None:
    with nrv_udt.open(1033, option_data) as engine:
        with engine.reader(mode=4, ini_folder=None) as plain, \
                engine.reader(mode=4, ini_folder=None, **options) as reader:
            assert plain.convert(text) == without
            assert reader.convert(text) == with_options
            assert reader.convert_bytes(text.encode("utf-8")).decode("utf-8") == with_options
            assert joined(reader.items(text)) == with_options
            # The properties set the same options, and all off reads as before.
            for name, value in options.items():
                assert getattr(reader, name) == value
                setattr(plain, name, value)
                setattr(reader, name, None if name == "repeats" else False)
            assert plain.convert(text) == with_options
            assert reader.convert(text) == without


def test_options_that_are_refused(english: nrv_udt.Engine) -> None:
    with english.reader() as reader:
        for repeats in (1, 65536, 0):
            with pytest.raises(nrv_udt.UdtError) as raised:
                reader.repeats = repeats
            assert raised.value.status == nrv_udt.E_ARGUMENT
        assert reader.repeats is None
        with pytest.raises(TypeError):
            reader.repeats = "4"  # type: ignore[assignment]
        with pytest.raises(TypeError):
            english.reader(code_points=1)  # type: ignore[arg-type]

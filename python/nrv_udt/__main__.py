"""python -m nrv_udt [options] [--] [TEXT...]: text through the engine, with
the options and the output of ``udt convert``."""
from __future__ import annotations

import sys
import time
from typing import Optional, Sequence

from . import EVERY_UNIT, UdtError
from . import open as open_engine
from ._command_line import HELP, PROGRAM, UsageError, number, option_text, parse, use_colour
from ._line_converter import Converter, input_blocks
from ._native import SETTING_REPEAT_THRESHOLD, _library, _setting_bounds
from ._pieces import PIECE_UNITS


def repeat_range(library: Optional[str]) -> "tuple[int, int]":
    """The shortest counted runs the engine library takes, least..most."""
    return _setting_bounds(_library(library)[0], SETTING_REPEAT_THRESHOLD)


def run(arguments: Sequence[str]) -> int:
    started = time.perf_counter()
    values, words = parse(arguments)
    if "--help" in values:
        try:
            least, most = repeat_range(values.get("--library"))
            shown = f"{least}..{most}"
        except UdtError:
            shown = "the engine library's range"
        sys.stdout.write(HELP.replace("{repeat_range}", shown))
        return 0
    if "--items" in values and "--json" in values:
        raise UsageError("give --items or --json, not both")
    if words and "--file" in values:
        raise UsageError("give the text as arguments or with -f, not both")
    out = sys.stdout.buffer
    colour = use_colour(values, out)
    piece_units = number(values, "--piece", 16, 1 << 24) or PIECE_UNITS
    language = number(values, "--lang", -2**31, 2**31 - 1)
    level = number(values, "--level", 0, 5)
    numbers = number(values, "--numbers", 0, 2)
    mode = number(values, "--mode", -2**31, 2**31 - 1)
    custom = option_text(values, "--custom")
    if custom is not None:
        units = custom.encode("utf-16-le", "surrogatepass")
        if len(units) != 24:
            raise UsageError(
                "--custom takes twelve units, one per class 0..11, as in 011122222211, not "
                f"{len(units) // 2}; the library rejects a row of any other length")
        for k, unit in enumerate(memoryview(units).cast("H")):
            if not 0x30 <= unit <= 0x33:
                sys.stderr.write(f"{PROGRAM}: warning: --custom: unit {k + 1} (class {k}) is "
                                 f"U+{unit:04X}, not a digit 0..3; the library reads it as 3, "
                                 "by second name\n")
    repeats = (number(values, "--repeats", *repeat_range(values.get("--library")))
               if "--repeats" in values else None)
    mark = option_text(values, "--mark")
    blank = option_text(values, "--blank")
    plain = option_text(values, "--plain")
    if level == 5 and custom is None and mode not in (4, 5):
        sys.stderr.write(f"{PROGRAM}: warning: level 5 reads every character as a blank until "
                         "its row is set, so the output is blank; give the row with --custom, "
                         "e.g. --custom 011122222211\n")
    file = values.get("--file")
    input_name = ("the arguments" if words else
                  file if file is not None and file != "-" else "standard input")
    blocks = input_blocks(words, file)
    with open_engine(1033 if language is None else language, values.get("--data"),
                     values.get("--library")) as engine, \
            engine.reader(level=level or 0, numbers=numbers or 0, mode=mode or 0,
                          plain=EVERY_UNIT if plain is None else plain, blank=blank, mark=mark,
                          custom=custom, code_points="--code-points" in values, repeats=repeats,
                          numbers_in_context="--numbers-in-context" in values) as reader:
        positions = "--positions" in values
        form = ("json" if "--json" in values else
                ("items_positions" if positions else "items") if "--items" in values else
                "positions" if positions else "text")
        converter = Converter(reader, form, colour, input_name, out, piece_units)
        for block in blocks:
            converter.feed(block)
            converter.write()
        converter.finish()
    if "--timing" in values:
        total = time.perf_counter() - started
        sys.stderr.write(f"{PROGRAM}: {converter.lines} lines, {converter.units_in} units, "
                         f"{converter.items_out} items; {total:.3f} s in all: "
                         f"{converter.engine_seconds:.3f} s in the engine, "
                         f"{total - converter.engine_seconds:.3f} s in the rest\n")
    if converter.bad_lines:
        sys.stderr.write(f"{PROGRAM}: {input_name}: {converter.bad_lines} of {converter.lines} "
                         "lines not converted\n")
        return 1
    return 0


def main(arguments: Optional[Sequence[str]] = None) -> int:
    try:
        return run(sys.argv[1:] if arguments is None else arguments)
    except UsageError as error:
        sys.stderr.write(f"{PROGRAM}: {error}\n")
        return 2
    except UdtError as error:
        sys.stderr.write(f"{PROGRAM}: {error.message}\n")
        return 1
    except BrokenPipeError:
        return 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""udt convert -j 4 against -j 1: the same output, reports and exit status.

  convert_jobs.py DATA TEXT UDT [EMULATOR...]

The inputs are built from the lines of TEXT: megabytes of short lines, so
that the threads share blocks whose ends cut lines (and less for the long
formats); bad lines among them; a line longer than a block, converted in
pieces; empty lines and CR LF; block ends (every 64 KiB, where -j N reads a
file of text and -j 1 any file; the long formats read a quarter of that)
that cut a CR LF, a UTF-8 sequence, a bad line before or after its fault,
or a line longer or shorter than a piece; fewer lines than threads; and no
input at all.

CONVERT_JOBS_INPUTS, when set, names the only inputs to convert, separated
by commas: a shorter run, for a slow build such as ThreadSanitizer's.
"""
import os
import subprocess
import sys
import tempfile


BLOCK = 1 << 16

# What comes just before and just after each block end in turn.
CUTS = [
    (b"a, b\r", b"\nc\n"),
    (b"caf\xc3", b"\xa9 \xe2\x82\xac\n"),
    (b"euro \xe2\x82", b"\xac\n"),
    (b"smile \xf0\x9f", b"\x98\x80 ok\n"),
    (b"a sequence cut and then broken \xe2\x82", b"x\n"),
    (b"bad \xff byte", b" then more\n"),
    (b"a \x00 NUL", b" and more\n"),
    (b"clean up to the block end", b" bad \xfe after it\n"),
    (b"a line that ends at the block end\n", b"\nan empty line first\n"),
    (b"x, y " * 8000, b"x, y " * 2000 + b"\n"),  # longer than a piece
    (b"x, y " * 6000, b"1, 2\n"),  # shorter than a piece
]


def at_block_ends(lines):
    """Lines with each cut across a block end, padded up to it."""
    out = bytearray()
    for k, (before, after) in enumerate(CUTS, 1):
        target = k * BLOCK - len(before)
        n = 0
        while len(out) + len(lines[n % len(lines)]) < target:
            out += lines[n % len(lines)]
            n += 1
        out += b"y" * (target - len(out) - 1) + b"\n" + before + after
    return bytes(out + b"".join(lines))


def inputs(text):
    lines = text.splitlines(keepends=True)
    many = b"".join(lines * 4000)  # about 2.4 MB
    some = b"".join(lines * 600)  # more than a block, for the long formats
    bad = b"".join(
        line if n % 997 else (b"bad \xff byte\n" if n % 2 else b"a \x00 NUL\n")
        for n, line in enumerate(lines * 4000))
    long_line = b"x, y " * 300000  # 1.5 MB in one line
    return {
        "many short lines": many,
        "some short lines": some,
        "bad lines among them": bad,
        "a line longer than a block": many[:400000] + long_line + b"\n" + many[:300000] +
        long_line,
        "empty lines and CR LF": (b"\n" * 5000 + b"a, b\r\n" * 5000) * 8,
        "block ends inside lines": at_block_ends(lines),
        "fewer lines than threads": b"a, b\n(c)",
        "no input": b"",
    }


# The inputs with lines that are not converted, where the exit status is 1.
WITH_BAD_LINES = {"bad lines among them", "block ends inside lines"}

# (input, options, through standard input rather than -f)
CASES = [
    ("many short lines", ["--level", "4"], False),
    ("many short lines", ["--level", "2", "--numbers", "2"], True),
    ("some short lines", ["--level", "4", "--items"], False),
    ("some short lines", ["--mode", "4", "--mark", "@", "--json"], False),
    ("bad lines among them", ["--level", "4"], False),
    ("bad lines among them", ["--level", "3", "--numbers", "1"], True),
    ("a line longer than a block", ["--level", "4", "--numbers", "2", "--piece", "1000"], False),
    ("a line longer than a block", ["--level", "2"], True),
    ("empty lines and CR LF", ["--level", "4", "--items"], False),
    ("block ends inside lines", ["--level", "4", "--positions"], False),
    ("block ends inside lines", ["--level", "2", "--piece", "16"], True),
    ("fewer lines than threads", ["--level", "4"], False),
    ("no input", ["--level", "4"], True),
]


def run(command, path, stdin):
    if stdin:
        with open(path, "rb") as source:
            done = subprocess.run(command, stdin=source, capture_output=True)
    else:
        done = subprocess.run(command + ["-f", path], stdin=subprocess.DEVNULL,
                              capture_output=True)
    return done.returncode, done.stdout, done.stderr


def main():
    data, text_file, udt, emulator = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    with open(text_file, "rb") as source:
        texts = inputs(source.read())
    only = os.environ.get("CONVERT_JOBS_INPUTS")
    cases = [case for case in CASES if only is None or case[0] in only.split(",")]
    if not cases:
        sys.exit(f"CONVERT_JOBS_INPUTS names none of the inputs: {only!r}")
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for n, (name, options, stdin) in enumerate(cases):
            path = os.path.join(folder, f"input{n}.txt")
            with open(path, "wb") as out:
                out.write(texts[name])
            command = emulator + [udt, "convert", "--data", data] + options
            one = run(command + ["-j", "1"], path, stdin)
            four = run(command + ["-j", "4"], path, stdin)
            what = f"{name}, {' '.join(options)}{' from standard input' if stdin else ''}"
            if one[0] not in (0, 1) or (one[0] == 1) != (name in WITH_BAD_LINES):
                failures.append(f"{what}: -j 1 exited with {one[0]}: {one[2][-500:]!r}")
            for part, label in ((0, "exit status"), (1, "output"), (2, "reports")):
                if one[part] != four[part]:
                    at = next((i for i, (a, b) in enumerate(zip(one[part], four[part])) if a != b),
                              None) if part else None
                    failures.append(f"{what}: -j 4 differs from -j 1 in its {label}"
                                    + (f" from byte {at}" if at is not None else ""))
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""udt convert as a filter, run as a user runs it.

  convert_filter.py streaming DATA UDT [EMULATOR...]
      Feeds lines one at a time through a pipe that stays open, on one
      thread and on four, and checks that each line's output arrives before
      the next line is written, that a line written in two parts comes out
      once it is whole, that a bad line in the middle is reported at once
      while the lines after it are still converted, and that the exit status
      is then 1.
  convert_filter.py memory DATA UDT
      Converts 50 MB texts on a single line and checks the peak resident
      memory of udt while it runs: it must not grow with the line.
"""
import os
import select
import subprocess
import sys
import tempfile

# Seconds to wait for the first line's output, which includes starting the
# program (under wine too), and for each later line's.
FIRST_TIMEOUT = 60
TIMEOUT = 15


def read_line(stream, what, timeout=TIMEOUT):
    """One line of stream, or a failure when none comes in time."""
    data = b""
    while not data.endswith(b"\n"):
        ready, _, _ = select.select([stream], [], [], timeout)
        if not ready:
            sys.exit(f"no output for {what} after {timeout} s; got {data!r}")
        chunk = os.read(stream.fileno(), 1)
        if not chunk:
            sys.exit(f"the output ended before {what}; got {data!r}")
        data += chunk
    return data.replace(b"\r\n", b"\n")


def streaming(data, command):
    for jobs in ("1", "4"):
        stream_lines(command + ["convert", "--data", data, "--level", "4", "-j", jobs])
        print(f"-j {jobs}: each line came out before the next went in")


def stream_lines(command):
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    steps = [
        (b"a,b\n", b"a comma  b\n", None),
        (b"c\xffd\n", None, b"udt: standard input:2: invalid UTF-8 at column 2\n"),
        (b"e!\n", b"e exclamation mark \n", None),
        (b"f,", None, None),
        (b"g\n", b"f comma  g\n", None),
    ]
    for n, (line, output, error) in enumerate(steps):
        process.stdin.write(line)
        process.stdin.flush()
        if output is not None:
            got = read_line(process.stdout, repr(line), FIRST_TIMEOUT if n == 0 else TIMEOUT)
            if got != output:
                sys.exit(f"{line!r} gave {got!r}, expected {output!r}")
        if error is not None:
            got = read_line(process.stderr, f"the report of {line!r}")
            if got != error:
                sys.exit(f"{line!r} was reported as {got!r}, expected {error!r}")
    process.stdin.close()
    # Read by lines rather than to the end: under wine, processes of its own
    # may hold the pipe open for a while after udt has exited.
    rest = read_line(process.stderr, "the summary")
    status = process.wait(TIMEOUT)
    if status != 1 or rest != b"udt: standard input: 1 of 4 lines not converted\n":
        sys.exit(f"{' '.join(command[-2:])}: exit status {status}, expected 1; "
                 f"the rest of standard error: {rest!r}")


# Peak resident memory allowed for any of the texts: the tool with its
# libraries and the mapped data file take about 5 MiB, the pieces a few MiB.
MEMORY_LIMIT_MIB = 32
TEXT_BYTES = 50 * 1000 * 1000


def high_water_mib(pid):
    """The peak resident memory of a running process (VmHWM), read while it
    runs: unlike the peak that wait() reports, it leaves out the memory of
    the process that started it."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


def memory(data, command):
    texts = {
        "mixed text at level 4": ("Hello, world! 12:30 (ok) \u4e00\uac00 \U0001F600 ", "4"),
        "punctuation only, every unit named, at level 4": (",.;:!?" * 10 + " ", "4"),
        "no blank at all, at level 0": ("abc\u4e00\U0001F600", "0"),
    }
    with tempfile.TemporaryDirectory() as folder:
        for what, (pattern, level) in texts.items():
            unit = pattern.encode("utf-8")
            path = os.path.join(folder, "line.txt")
            block = unit * ((1 << 20) // len(unit))
            with open(path, "wb") as out:
                for _ in range(TEXT_BYTES // len(block)):
                    out.write(block)
                out.write(b"\n")
            process = subprocess.Popen(command + ["convert", "--data", data, "--level", level,
                                                  "-f", path],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            produced = 0
            peak_mib = 0.0
            while True:
                chunk = process.stdout.read(1 << 20)
                peak_mib = max(peak_mib, high_water_mib(process.pid))
                if not chunk:
                    break
                produced += len(chunk)
            error = process.stderr.read()
            status = process.wait()
            if status != 0 or produced < TEXT_BYTES // 2:
                sys.exit(f"{what}: exit status {status}, {produced} bytes out: {error!r}")
            if peak_mib > MEMORY_LIMIT_MIB:
                sys.exit(f"{what}: udt peaked at {peak_mib:.1f} MiB, "
                         f"more than {MEMORY_LIMIT_MIB} MiB")
            print(f"{what}: {produced} bytes out, peak {peak_mib:.1f} MiB")


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("streaming", "memory"):
        sys.exit(__doc__)
    check, data, udt = sys.argv[1:4]
    command = sys.argv[4:] + [udt]
    {"streaming": streaming, "memory": memory}[check](data, command)


if __name__ == "__main__":
    main()

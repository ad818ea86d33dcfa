"""What the importer tells on standard error, and the error that stops it."""

from __future__ import annotations

import sys


PROG = "cldr-import"
VERBOSE = True  # off with --quiet


class InputError(Exception):
    """A problem with the inputs that stops the import; the message says what to fix."""


def progress(message: str) -> None:
    if VERBOSE:
        print(f"{PROG}: {message}", file=sys.stderr, flush=True)


def warn(message: str) -> None:
    print(f"{PROG}: warning: {message}", file=sys.stderr, flush=True)

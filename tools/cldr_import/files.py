"""The data folder's plain files: a list of characters read, and any file
written in one step."""

from __future__ import annotations

import os
import re
import stat
import tempfile
from pathlib import Path

from .messages import InputError


def read_code_list(path: Path) -> list[int]:
    """Reads a list of characters, `U+XXXX` lines with '#' comments; none when the
    file is missing."""
    if not path.is_file():
        return []
    codes: list[int] = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            stripped = line.split("#", 1)[0].strip()
            if not stripped:
                continue
            m = re.fullmatch(r"U\+([0-9A-Fa-f]{4,6})(\s.*)?", stripped)
            if not m:
                raise InputError(f"{path}:{number}: expected U+XXXX, optionally followed by a comment")
            code = int(m.group(1), 16)
            if code > 0xFFFF:
                raise InputError(f"{path}:{number}: U+{code:X} is not a single UTF-16 unit")
            if code in codes:
                raise InputError(f"{path}:{number}: U+{code:04X} listed twice")
            codes.append(code)
    return codes


def _file_kind(mode: int) -> str:
    for test, kind in ((stat.S_ISDIR, "a folder"), (stat.S_ISFIFO, "a FIFO"),
                       (stat.S_ISCHR, "a character device"), (stat.S_ISBLK, "a block device"),
                       (stat.S_ISSOCK, "a socket")):
        if test(mode):
            return kind
    return "a file of an unknown kind"


def _writable_target(path: Path) -> tuple[Path, os.stat_result | None]:
    """The file to put in place of path, and its status when it exists: path
    itself, or the regular file its links lead to. Anything else is refused."""
    try:
        st = os.lstat(path)
    except FileNotFoundError:
        return path, None
    if stat.S_ISREG(st.st_mode):
        return path, st
    if not stat.S_ISLNK(st.st_mode):
        raise InputError(f"{path}: not a regular file ({_file_kind(st.st_mode)}); "
                         "give the path of a file to write")
    # A link is followed, as an editor follows it: the file it leads to is
    # replaced, and the link stays.
    try:
        target = path.resolve(strict=True)
        st = os.stat(target)
    except (OSError, RuntimeError):
        raise InputError(f"{path}: a link to {os.readlink(path)}, which does not exist; "
                         "give the path of a file to write") from None
    if not stat.S_ISREG(st.st_mode):
        raise InputError(f"{path}: a link to {target}, which is not a regular file "
                         f"({_file_kind(st.st_mode)}); give the path of a file to write")
    return target, st


def write_atomic(path: Path, text: str) -> None:
    """Replaces path with text in one step, so that no reader sees half a file.

    Only a regular file is replaced, and keeps its permissions; a link is
    followed to the regular file it leads to; a folder, a FIFO, a device or a
    link that leads nowhere is refused with InputError. A new file (0644)
    never replaces one that another writer has created meanwhile: the path is
    then looked at again."""
    path.parent.mkdir(parents=True, exist_ok=True)
    for _ in range(8):
        target, existing = _writable_target(path)
        fd, tmp = tempfile.mkstemp(prefix=f".{target.name}.", suffix=".tmp", dir=target.parent)
        try:
            with os.fdopen(fd, "w", encoding="utf-8", newline="\n") as out:
                out.write(text)
                out.flush()
                os.chmod(out.fileno(), stat.S_IMODE(existing.st_mode) if existing else 0o644)
                os.fsync(out.fileno())
            if existing is not None:
                os.replace(tmp, target)
                return
            try:
                # A second name, which link(2) never gives over another file.
                os.link(tmp, target)
            except FileExistsError:
                continue
            except OSError:
                # A file system without links: the look just before is all
                # that guards the name.
                os.replace(tmp, target)
                return
            return
        finally:
            try:
                os.unlink(tmp)
            except FileNotFoundError:
                pass
    raise InputError(f"{path}: changed while it was written; write it again once nothing else does")

#!/usr/bin/env python3
"""The library's floors, held: no file under src/ includes a header of a floor
above its own.  From the bottom: platform; then udt and config, which know
nothing of each other; then convert; then the two faces, api/exports (the nine
exports) and api/engine (the engine), which know nothing of each other.

    include_floors.py SRC_FOLDER
"""
import re
import sys
from pathlib import Path

# Each folder's floor; two folders of one floor may not include each other.
FLOORS = {"platform": 0, "udt": 1, "config": 1, "convert": 2, "api/exports": 3, "api/engine": 3}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(path: str) -> str | None:
    """The floor folder a path inside src/ belongs to, or None."""
    for folder in sorted(FLOORS, key=len, reverse=True):
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None


def faults_in(src: Path) -> list[str]:
    faults = []
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp"))
    for path in files:
        relative = path.relative_to(src).as_posix()
        own = folder_of(relative)
        if own is None:
            faults.append(f"{relative}: lies in no floor ({', '.join(FLOORS)})")
            continue
        for included in INCLUDE.findall(path.read_text(encoding="utf-8")):
            other = folder_of(included)
            if other is None or other == own:
                continue
            if FLOORS[other] >= FLOORS[own]:
                faults.append(f"{relative} includes {included}: {other} is not below {own}")
    return faults


def main() -> int:
    src = Path(sys.argv[1])
    faults = faults_in(src)
    for fault in faults:
        print(fault)
    if not faults:
        print(f"every include of {src} stays on its floor or goes down")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

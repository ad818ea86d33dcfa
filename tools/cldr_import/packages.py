"""CLDR's JSON packages on npm, and the cache they are unpacked into."""

from __future__ import annotations

import os
import shutil
import subprocess
import tarfile
import tempfile
from pathlib import Path

from .messages import InputError, progress


# The CLDR release and the npm packages of its JSON form that the import reads.
# They are fetched once with `npm pack` into a cache outside the repository;
# the generated sources are committed, so that building never needs them.
CLDR_PACKAGE_VERSION = "48.2.0"
CLDR_PACKAGES = (
    "cldr-annotations-full",          # text-to-speech names
    "cldr-annotations-derived-full",  # names derived from them (keycaps, skin tones, ...)
    "cldr-misc-full",                 # exemplar characters, character labels
    "cldr-core",                      # parent locales, likely subtags, numbering systems
    "cldr-numbers-full",              # each locale's numbering systems
    "cldr-rbnf",                      # spell-out rules: the digit words
    "cldr-localenames-full",          # script names (Hangul) and the English language names
)


def default_cache() -> Path:
    base = os.environ.get("XDG_CACHE_HOME") or str(Path.home() / ".cache")
    return Path(base) / "nrv_udt" / f"cldr-{CLDR_PACKAGE_VERSION}"


def package_dir(cache: Path, name: str) -> Path:
    return cache / f"{name}-{CLDR_PACKAGE_VERSION}" / "package"


def fetch_packages(cache: Path, offline: bool) -> None:
    """Puts every pinned package, unpacked, into cache; fetches only what is missing."""
    for name in CLDR_PACKAGES:
        target = package_dir(cache, name)
        if (target / "package.json").is_file():
            continue
        if offline:
            raise InputError(f"{target}: not in the cache; run once without --offline to fetch "
                             f"{name}@{CLDR_PACKAGE_VERSION} with npm")
        npm = shutil.which("npm")
        if npm is None:
            raise InputError(f"{name}@{CLDR_PACKAGE_VERSION} is not in {cache} and there is no npm to "
                             "fetch it; install the Debian package npm, or pass --cldr-cache with "
                             "a folder that holds the unpacked packages")
        cache.mkdir(parents=True, exist_ok=True)
        progress(f"fetching {name}@{CLDR_PACKAGE_VERSION} into {cache}")
        result = subprocess.run([npm, "pack", "--silent", "--pack-destination", str(cache),
                                 f"{name}@{CLDR_PACKAGE_VERSION}"],
                                capture_output=True, text=True, check=False)
        tarball = cache / f"{name}-{CLDR_PACKAGE_VERSION}.tgz"
        if result.returncode != 0 or not tarball.is_file():
            raise InputError(f"npm pack {name}@{CLDR_PACKAGE_VERSION} failed: "
                             f"{(result.stderr or result.stdout).strip()[-300:]}")
        # Unpacked beside the final folder, then renamed: an interrupted run
        # leaves no half-unpacked package that a later run would trust.
        unpack = Path(tempfile.mkdtemp(prefix=f".{name}.", dir=cache))
        try:
            with tarfile.open(tarball, "r:gz") as tar:
                if hasattr(tarfile, "data_filter"):
                    tar.extractall(unpack, filter="data")
                else:  # a Python without extraction filters: refuse paths that leave the folder
                    for member in tar.getmembers():
                        if member.name.startswith("/") or ".." in Path(member.name).parts \
                                or not (member.isfile() or member.isdir()):
                            raise InputError(f"{tarball}: unexpected entry {member.name!r}")
                    tar.extractall(unpack)
            if not (unpack / "package" / "package.json").is_file():
                raise InputError(f"{tarball}: no package/package.json inside")
            shutil.rmtree(target.parent, ignore_errors=True)
            os.replace(unpack, target.parent)
        finally:
            shutil.rmtree(unpack, ignore_errors=True)

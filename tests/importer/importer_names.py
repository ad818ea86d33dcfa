"""The importer's names for its tests: every public name of every module of
the package tools/cldr_import, in one namespace."""

import importlib
import pkgutil
import sys
import types
from pathlib import Path


def load_importer(importer: Path) -> types.SimpleNamespace:
    # The importer is the package cldr_import beside its command.
    sys.path.insert(0, str(importer.parent))
    package = importlib.import_module(importer.name)
    names = types.SimpleNamespace()
    for info in pkgutil.iter_modules(package.__path__):
        module = importlib.import_module(f"{package.__name__}.{info.name}")
        vars(names).update((k, v) for k, v in vars(module).items() if not k.startswith("_"))
    return names

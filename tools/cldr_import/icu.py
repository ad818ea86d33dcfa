"""ICU's table of Windows language numbers, from the installed ICU common library."""

from __future__ import annotations

import ctypes
import ctypes.util
import re

from .messages import InputError


class Icu:
    """uloc_getLCID and uloc_getLocaleForLCID from the installed ICU common library, through ctypes."""

    def __init__(self) -> None:
        candidates = [ctypes.util.find_library("icuuc")] + [f"libicuuc.so.{v}" for v in range(80, 59, -1)]
        for name in candidates:
            if not name:
                continue
            try:
                lib = ctypes.CDLL(name)
            except OSError:
                continue
            version = re.search(r"\.so\.(\d+)", name)
            suffixes = [f"_{version.group(1)}"] if version else [f"_{v}" for v in range(80, 59, -1)]
            for suffix in suffixes + [""]:
                fn = getattr(lib, f"uloc_getLCID{suffix}", None)
                back = getattr(lib, f"uloc_getLocaleForLCID{suffix}", None)
                if fn is not None and back is not None:
                    fn.restype = ctypes.c_uint32
                    fn.argtypes = [ctypes.c_char_p]
                    back.restype = ctypes.c_int32
                    back.argtypes = [ctypes.c_uint32, ctypes.c_char_p, ctypes.c_int32,
                                     ctypes.POINTER(ctypes.c_int)]
                    self.get_lcid = fn
                    self.get_locale = back
                    self.library = name
                    return
        raise InputError("no ICU common library (libicuuc) found; install libicu72 to regenerate the table")

    def lcid(self, locale: str) -> int:
        return int(self.get_lcid(locale.encode("ascii")))

    def locale_for(self, lcid: int) -> str | None:
        """ICU's locale for a Windows language number (3079 -> de_AT), or None."""
        buffer = ctypes.create_string_buffer(157)
        status = ctypes.c_int(0)
        length = self.get_locale(lcid, buffer, len(buffer), ctypes.byref(status))
        # Negative statuses are warnings, e.g. a fallback; positive ones errors.
        if status.value > 0 or length <= 0:
            return None
        return buffer.value.decode("ascii")

"""The engine's statuses (nrv_status) and their names, and UdtError, the
error the package raises for a failure of the engine or a use it does not
allow."""
from __future__ import annotations

from typing import Optional, Tuple

#: nrv_status values.
OK, E_ARGUMENT, E_NO_MEMORY, E_OPEN_FAILED, E_MAPPING_FAILED, E_INVALID_FILE, E_TOO_SMALL, \
    E_TOO_LONG, E_BAD_UTF8 = range(9)

#: The engine's names of its statuses, for the errors raised before the
#: library is loaded; once it is, its own nrv_status_name gives them.
STATUS_NAMES: Tuple[str, ...] = (
    "success", "an argument is not accepted", "out of memory", "the data file cannot be opened",
    "the data file cannot be mapped", "the data file is not valid",
    "the item array is too small", "too long", "the text is not well-formed UTF-8",
)


class UdtError(Exception):
    """A failure of the engine, or a use it does not allow.

    status is the engine's nrv_status (an int), status_name its phrase, and
    message says what failed, e.g. the data file and the check it failed.
    """

    def __init__(self, status: int, message: str, status_name: Optional[str] = None,
                 offset: Optional[int] = None) -> None:
        self.status = status
        self.status_name = status_name if status_name is not None else _status_name(status)
        self.message = message
        #: For E_BAD_UTF8, the offset of the first byte that is not well-formed UTF-8.
        self.offset = offset
        super().__init__(f"{message} ({self.status_name}, status {status})")


def _status_name(status: int) -> str:
    # The first library loaded names the statuses.  _native is imported
    # here, not at the top, as it imports this module.
    from ._native import _libraries
    for library, _ in list(_libraries.values())[:1]:
        return library.nrv_status_name(status).decode("ascii", "replace")
    return STATUS_NAMES[status] if 0 <= status < len(STATUS_NAMES) else "unknown status"

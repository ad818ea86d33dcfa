/*
 * Replaces or creates a whole file by writing the bytes to a temporary file and then putting that
 * in the target's place. Each attempt inspects the target, writes the temporary and places it; if
 * the target changed in between, the attempt starts over, up to a fixed number of looks. Removal
 * examines the path first and reports a missing or non-regular entry as an outcome. Failures to
 * write or remove are thrown as FileWriteError with the path, the reason and advice for the user.
 */
#include "atomic_file.h"

#include "file_system.h"

namespace nrv::data_writer {
namespace {

using file_system::Destination;
using file_system::Placed;

// How often a writer looks again at a path that changes under it before it
// gives up: each time, another writer has created or replaced the file.
constexpr int kLooks = 8;

std::string shown(const std::filesystem::path& path) {
    // The UTF-8 form is copied byte by byte because u8string gives char8_t in C++20. path.string()
    // could fail on Windows for names outside the code page.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The destination at target; throws FileWriteError for a refused one.
Destination writable(const std::filesystem::path& target) {
    Destination destination = file_system::Inspect(target);
    if (destination.state == Destination::State::Refused) {
        throw FileWriteError(shown(target) + ": " + destination.refusal +
                             "; give the path of a file to write");
    }
    return destination;
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    for (int look = 0; look < kLooks; ++look) {
        // The target is inspected anew on each turn, since an old answer could choose the wrong
        // way of placing the file. A target that has become refused ends the loop by throwing.
        const Destination destination = writable(target);
        const bool existing = destination.state == Destination::State::Regular;
        std::string why;
        const std::filesystem::path temporary =
            file_system::WriteTemporary(destination.file, existing, bytes, &why);
        if (temporary.empty()) {
            throw FileWriteError(shown(target) + ": cannot be written (" + why +
                                 "); check that its folder exists and is writable");
        }
        // If the target was absent when inspected but another writer creates it before PutNew, the
        // result can be Changed, and the next look then finds a regular file and takes PutOver.
        const Placed placed = existing ? file_system::PutOver(temporary, destination.file, &why)
                                       : file_system::PutNew(temporary, destination.file, &why);
        switch (placed) {
            case Placed::Done:
                return;
            case Placed::Changed:
                // Another writer got there first: what it left decides.
                file_system::RemoveQuietly(temporary);
                continue;
            case Placed::Failed:
                file_system::RemoveQuietly(temporary);
                throw FileWriteError(shown(target) + ": cannot be " +
                                     (existing ? "replaced" : "created") + " (" + why +
                                     "); check that it and its folder are writable");
            // Nothing is removed here: the user is told to put the file back by hand, so what is
            // left on disk has to stay.
            case Placed::Stranded:
                throw FileWriteError(shown(target) + ": was replaced by something else while " +
                                     "it was written, and " + why + "; put it back by hand");
        }
    }
    // Reached only when every look ended in Changed; all other results return or throw inside the
    // loop.
    throw FileWriteError(shown(target) + ": changed " + std::to_string(kLooks) +
                         " times while it was written; write it again once nothing else does");
}

// This only inspects, so the answer can be out of date by the time of writing, and
// WriteFileAtomically looks again for itself.
void CheckWritable(const std::filesystem::path& target) {
    static_cast<void>(writable(target));
}

Removal ExamineForRemoval(const std::filesystem::path& path) {
    const file_system::Entry entry = file_system::Examine(path);
    Removal removal;
    // A missing path gives a default Removal. The kind is filled in only for an entry that is not
    // a regular file.
    if (!entry.exists) return removal;
    if (!entry.regular) {
        removal.outcome = Removal::Outcome::NotRegular;
        removal.kind = entry.kind;
        return removal;
    }
    removal.outcome = Removal::Outcome::Regular;
    return removal;
}

Removal RemoveRegularFile(const std::filesystem::path& path) {
    Removal removal = ExamineForRemoval(path);
    if (removal.outcome != Removal::Outcome::Regular) return removal;
    // Setting the outcome before the attempt does no harm, because a failure throws and the value
    // never reaches the caller.
    removal.outcome = Removal::Outcome::Removed;
    std::string why;
    if (!file_system::RemoveFile(path, &why)) {
        throw FileWriteError(shown(path) + ": cannot be removed (" + why +
                             "); check that its folder is writable");
    }
    return removal;
}

}  // namespace nrv::data_writer

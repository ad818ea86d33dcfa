// The observer of releases that the tests install, the same on both sides.
#include "platform/releases.h"

namespace nrv::platform {
namespace {

ReleaseObserver release_observer = nullptr;
void* release_context = nullptr;

}  // namespace

void ReportRelease(Released what) {
    if (release_observer != nullptr) release_observer(what, release_context);
}

void ObserveReleases(ReleaseObserver observer, void* context) {
    release_observer = observer;
    release_context = context;
}

}  // namespace nrv::platform

#include "routes/Routes.h"

namespace dvrsim {

void AddAllRoutes(DvrServer& dvr) {
    AddInfoRoutes(dvr);
    AddStorageRoutes(dvr);
    // Before the control routes, which refuse every other camera control.
    AddSnapshotRoutes(dvr);
    AddControlRoutes(dvr);
    AddConfigRoutes(dvr);
    AddLiveRoutes(dvr);
    AddEventLogRoutes(dvr);
    AddRecordingRoutes(dvr);
    AddHealthRoutes(dvr);
    AddFileRoutes(dvr);
}

}  // namespace dvrsim

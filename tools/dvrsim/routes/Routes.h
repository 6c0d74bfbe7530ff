#pragma once

namespace dvrsim {

class DvrServer;

// Each file of routes adds the requests of one part of the device API over
// the shared device model. A new part is a new file and one line in
// AddAllRoutes.
void AddInfoRoutes(DvrServer& dvr);     // product information, version, camera names
void AddStorageRoutes(DvrServer& dvr);  // recording time map, event texts
void AddSnapshotRoutes(DvrServer& dvr);  // still pictures of a camera
void AddControlRoutes(DvrServer& dvr);  // PTZ, digital outputs, recording and colour commands
void AddConfigRoutes(DvrServer& dvr);   // configuration tree
void AddLiveRoutes(DvrServer& dvr);     // hello, data flow, camera control, keep-alive
void AddEventLogRoutes(DvrServer& dvr);  // the streamed event-log list
void AddRecordingRoutes(DvrServer& dvr);  // recorded frames for playback, both generations
void AddHealthRoutes(DvrServer& dvr);     // the health report
void AddFileRoutes(DvrServer& dvr);       // recorded-file list and download

void AddAllRoutes(DvrServer& dvr);

}  // namespace dvrsim

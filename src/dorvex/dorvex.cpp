// The media library's identity; its areas live in the subfolders.
extern "C" const char* dorvex_version() { return "7.00.0.0"; }

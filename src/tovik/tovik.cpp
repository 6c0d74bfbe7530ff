// The device library's identity; its areas live in the subfolders.
extern "C" const char* tovik_file_version() { return "7.00.0.0"; }

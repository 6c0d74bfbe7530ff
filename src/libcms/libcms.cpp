// The configuration library; its areas live in the subfolders.
namespace cms {
const char* LibraryName() { return "libcms"; }
}  // namespace cms

// fennick, the backup program: the profile window, and the backup main
// window of the profile opened from it.
#include "backup/console/Startup.h"

int main(int argc, char** argv) { return fennick::RunFennick(argc, argv); }

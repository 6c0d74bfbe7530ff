#pragma once

#include <QString>

// Saves pictures of the DVR setup window into `out` (a real window: run it
// under an X server).
void DvrSetupPictures(const QString& out);

#pragma once

#include <functional>
#include <string>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/CmsConfigSet.h"

// The saved views of a profile's screens as plain data: the lists the view
// file holds, changed the way the main window's view commands change them.
// Screen 0 is the main window's screen; screen k + 1 belongs to the k-th
// monitor window. The first view of every screen is "[Last]", under the
// active language's text.
namespace qenodvr {

// The DVR slot whose host text is exactly `host`, the lowest of equal ones;
// -1 for an empty host or none.
int FindDvrByHost(const DVR_LIST& dvrs, int dvrCount, const std::string& host);

// A view of that name showing nothing: every window empty, every
// arrangement the plain order, everything else 0.
POS_SET_DATA EmptyView(const std::string& name);

// Removes every view of that name from every screen.
void DeleteViewByName(CMS_CONFIG_DATA& data, const std::string& name);

// Replaces the views of that name on every screen by new ones. Each new
// view takes the tours of the screen's old view of that name, else of its
// "[Last]" view; `fill` then puts what the screen shows into it (it may
// leave it empty). A "[Last]" view goes to the front of its screen's list,
// any other to the end.
void SaveViews(CMS_CONFIG_DATA& data, const std::string& name, const std::string& last,
               const std::function<void(std::size_t screen, const USER_MONITOR_DATA& old, POS_SET_DATA& view)>& fill);

enum class RenameOutcome {
    kRenamed,
    kDuplicate,  // another view of screen 0 has the new name: nothing changed
};

// Renames view `index` of screen 0 (named `oldName`) and every view of that
// name on the other screens. `makeDefault`: the default view becomes the new
// name; otherwise an unchanged name stops being the default.
RenameOutcome RenameViews(CMS_CONFIG_DATA& data, int index, const std::string& oldName, const std::string& newName,
                          bool makeDefault);

// Whether a typed view name is one of the reserved "[Last]" texts: the
// active language's and the English one.
bool IsReservedViewName(const std::string& name, const std::string& localLast);

}  // namespace qenodvr

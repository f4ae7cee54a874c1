#pragma once
// The dialog shown when the web view engine cannot be found: a task dialog
// (common controls 6, which the program's manifest asks for).

#include "engine/web_view_creation.h"

namespace orvane::engine::win {

// Shows `dialog` and returns once it is dismissed: title, the error icon, one
// OK button, Escape cancels it, and the content's <a href="..."> link opens with
// the shell's default handler (normal window state) while the dialog stays.
// Returns false when the dialog could not be shown at all.
bool ShowMissingEngineTaskDialog(const MissingEngineDialog& dialog);

}  // namespace orvane::engine::win

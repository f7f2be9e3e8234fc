// The caption a dialog template of a module gives its dialog, read from the template itself,
// so the driver recognises the filter's dialogs by what the filter's resources say.
#pragma once

#include <windows.h>

#include <string>

namespace host {

// The caption of dialog template id in module (either template form), in the ANSI code
// page as GetWindowTextA reports it; empty when there is no such template.
std::string DialogTemplateCaption(HMODULE module, int id);

}  // namespace host

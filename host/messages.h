// What the filter tells the user: the message routine the host binds in the core, and the
// meaning of the statuses ExportView returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "notes_types.h"

namespace host {

// The routine bound for the filter (the core's code 3): shows the text on standard error as
// the client shows a message, and keeps it for the run's verdict.
void NOTESAPI ShowFilterMessage(const char* text, uint32_t reserved);

// The texts shown since the last call, oldest first; clears the list.
std::vector<std::string> TakeShownMessages();

// The C library's errno as the last message came in: why the call the filter reports on
// failed (an fopen refused for want of memory leaves ENOMEM).
int ErrnoAtLastMessage();

// True when a message was shown but could not be kept for want of memory since the last
// call; clears the flag.
bool MessageLostForMemory();

// "13184 (Unable to open ASCII output file.)" for the filter's own numbers, read from the
// module's string table through the core; "0x0404 ERR_... (text)" for the core's statuses.
std::string DescribeStatus(Status status, uint32_t moduleToken);

}  // namespace host

// The host's last word when memory runs out in its own code: written from static storage
// with the system's own write, since no memory may be left to format it.
#pragma once

#include <cstdint>

namespace host {

// What the host is doing, for the line ("loading the filter"); a text that stays alive.
void SetStepForMemoryReport(const char* step);

// The page of the export about to start (nullptr: none): its name is copied and what is
// there now is noted, to tell afterwards whether the run wrote it.
void SetPageForMemoryReport(const char* page);

// The filter's export runs (between these two, memory that runs out in the host's code
// must not unwind through the filter), then returned this status.
void NoteExportRunning();
void NoteExportReturned(uint16_t status);
bool ExportRunning();

// Writes the out-of-memory line, and what became of a page begun, to standard error;
// returns the exit status for memory that ran out.
int ReportHostOutOfMemory();

}  // namespace host

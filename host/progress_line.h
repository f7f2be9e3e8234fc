// A line on standard error that shows a long export (or another long pass) moving: documents written of the
// total, and the rate since the first document (the time at the dialogs left out). Only
// when standard error is a terminal; cleared at the end.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace host {

class ProgressLine {
public:
    // The line appears once the export has run for a while (TABULOR_PROGRESS_AFTER_MS,
    // default 500 ms) and is drawn again a few times a second.
    explicit ProgressLine(bool terminal);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine();

    // Where the line learns how many documents the export writes (0: not known), asked once
    // when the line first appears, after the dialogs have chosen the scope.
    void SetTotalSource(std::function<unsigned long()> source) { totalSource_ = std::move(source); }

    // Binds the line to the core's count of notes opened, for the next export.
    void Start();
    // Unbinds it and clears the line.
    void Finish();

    // For other long work: "tabulor-host: 300,000 of 1,000,000 <what> (30%)", counted from
    // the first call, shown on the same terms as the export's; Finish clears it.
    void Show(unsigned long done, unsigned long total, const char* what);

private:
    static void OnNotesOpened(unsigned opened, void* context);
    void Update(unsigned opened);
    // Whether the line is drawn now: the first count starts the clock, then the delay and
    // the pace of redrawing hold.
    bool Due();
    void Draw(const std::string& line);
    void Clear();

    using Clock = std::chrono::steady_clock;
    bool terminal_;
    std::function<unsigned long()> totalSource_;
    unsigned long total_ = 0;
    bool totalKnown_ = false;
    bool started_ = false;  // the first document has been opened
    Clock::time_point start_{};
    Clock::time_point lastDrawn_{};
    std::chrono::milliseconds after_{500};
    std::size_t shownLength_ = 0;  // characters on the line now
    std::string clearText_;        // what a signal writes to clear it
};

}  // namespace host

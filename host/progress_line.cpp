// The progress line: fed by the core's callback every few hundred notes opened, redrawn at
// most a few times a second.
#include "progress_line.h"

#include <cstdio>
#include <cstdlib>

#include "notescore/activity.h"
#include "number_text.h"
#include "terminal.h"

namespace host {
namespace {

// The core calls back after this many notes: cheap enough to cost nothing per note, often
// enough for a few updates a second at any speed the core reaches.
constexpr unsigned kNotesPerCall = 256;
constexpr std::chrono::milliseconds kRedrawEvery{250};

}  // namespace

ProgressLine::ProgressLine(bool terminal) : terminal_(terminal) {
    if (const char* after = std::getenv("TABULOR_PROGRESS_AFTER_MS")) {
        after_ = std::chrono::milliseconds(std::strtol(after, nullptr, 10));
    }
}

ProgressLine::~ProgressLine() {
    Finish();
}

void ProgressLine::Start() {
    if (!terminal_) {
        return;
    }
    started_ = false;
    notescore::OnNotesOpened(kNotesPerCall, &ProgressLine::OnNotesOpened, this);
}

void ProgressLine::Finish() {
    if (!terminal_) {
        return;
    }
    notescore::OnNotesOpened(0, nullptr, nullptr);
    Clear();
}

void ProgressLine::OnNotesOpened(unsigned opened, void* context) {
    static_cast<ProgressLine*>(context)->Update(opened);
}

bool ProgressLine::Due() {
    Clock::time_point now = Clock::now();
    if (!started_) {
        // The first count: for an export, its first document (the dialogs are closed), and
        // the clock starts here.
        started_ = true;
        start_ = now;
        lastDrawn_ = now - kRedrawEvery;
        return false;
    }
    if (now - start_ < after_ || now - lastDrawn_ < kRedrawEvery) {
        return false;
    }
    lastDrawn_ = now;
    return true;
}

void ProgressLine::Update(unsigned opened) {
    if (!Due()) {
        return;
    }
    if (!totalKnown_) {
        totalKnown_ = true;
        total_ = totalSource_ ? totalSource_() : 0;
    }
    double seconds = std::chrono::duration<double>(lastDrawn_ - start_).count();
    std::string line = "tabulor-host: " + Grouped(opened);
    if (total_ >= opened) {
        line += " of " + Grouped(total_) + " documents written (" + std::to_string(opened * 100UL / total_) + "%)";
    } else {
        line += " documents written";
    }
    if (seconds > 0 && opened > 1) {
        line += ", " + Grouped(static_cast<unsigned long>((opened - 1) / seconds)) + " documents/s";
    }
    Draw(line);
}

void ProgressLine::Show(unsigned long done, unsigned long total, const char* what) {
    if (!terminal_ || total == 0 || !Due()) {
        return;
    }
    Draw("tabulor-host: " + Grouped(done) + " of " + Grouped(total) + " " + what + " (" +
         std::to_string(done * 100UL / total) + "%)");
}

void ProgressLine::Draw(const std::string& line) {
    std::string padded = line;
    if (padded.size() < shownLength_) {
        padded.append(shownLength_ - padded.size(), ' ');
    }
    shownLength_ = line.size();
    // The signal handler reads this text: it is changed only while the handler is told
    // to write nothing.
    SetTextOnSignal("");
    clearText_ = "\r" + std::string(shownLength_, ' ') + "\r";
    SetTextOnSignal(clearText_.c_str());
    std::fprintf(stderr, "\r%s", padded.c_str());
    std::fflush(stderr);
}

void ProgressLine::Clear() {
    if (shownLength_ == 0) {
        return;
    }
    SetTextOnSignal("");
    std::fputs(clearText_.c_str(), stderr);
    std::fflush(stderr);
    shownLength_ = 0;
}

}  // namespace host

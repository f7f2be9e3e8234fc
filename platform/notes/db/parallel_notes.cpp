#include "parallel_notes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <functional>
#include <memory>

#include "worker_threads.h"

namespace notescore::detail {

namespace {

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
constexpr unsigned kMostThreads = 16;  // past this the memory, not the parsing, is what waits

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The first ',' at or after `from` that is followed, past white space, by '{' and '"': in a
// good notes array that is the boundary before a note, since no string can hold a '"' that
// follows a '{'. kNoLimit when there is none before `before`.
std::size_t NextCandidate(std::string_view text, std::size_t from, std::size_t before) {
    before = std::min(before, text.size());
    while (from < before) {
        const void* found = std::memchr(text.data() + from, ',', before - from);
        if (found == nullptr) {
            return kNoLimit;
        }
        std::size_t comma = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        std::size_t i = comma + 1;
        while (i < text.size() && IsSpace(text[i])) ++i;
        if (i < text.size() && text[i] == '{') {
            ++i;
            while (i < text.size() && IsSpace(text[i])) ++i;
            if (i < text.size() && text[i] == '"') {
                return comma;
            }
        }
        from = comma + 1;
    }
    return kNoLimit;
}

// A run from a guessed boundary: the first guess from which a note can be read, so that a
// guess inside a note is passed over here rather than read again later.
NoteRun GuessedRun(std::string_view text, std::size_t from, std::size_t limit, NoteArena& arena) {
    NoteRun run;
    for (std::size_t at = NextCandidate(text, from, limit); at != kNoLimit; at = NextCandidate(text, at + 1, limit)) {
        run = ReadNoteRun(text, at, limit, false, arena);
        if (!run.notes.empty()) {
            return run;
        }
    }
    run = NoteRun{};
    run.begin = kNoLimit;  // taken by nobody
    return run;
}

// A window's bytes: grown without being cleared first, since the file fills them at once.
class WindowBytes {
public:
    std::size_t size() const { return size_; }
    std::string_view View() const { return {bytes_.get(), size_}; }

    // Room for `more` bytes after the ones there; they count once Grow is told how many came.
    // Grown with an eighth to spare, so that the next window fits beside the note carried
    // over from this one.
    char* MakeRoom(std::size_t more) {
        if (capacity_ - size_ < more) {
            std::size_t capacity = size_ + more + more / 8;
            std::unique_ptr<char[]> bytes(new char[capacity]);
            if (size_ > 0) {
                std::memcpy(bytes.get(), bytes_.get(), size_);
            }
            bytes_ = std::move(bytes);
            capacity_ = capacity;
        }
        return bytes_.get() + size_;
    }
    void Grow(std::size_t count) { size_ += count; }
    void Assign(std::string_view bytes) {
        size_ = 0;
        if (!bytes.empty()) {
            std::memcpy(MakeRoom(bytes.size()), bytes.data(), bytes.size());
        }
        size_ = bytes.size();
    }
    // Keeps the bytes from `from` on, moved to the front.
    void Keep(std::size_t from) {
        if (from > 0 && size_ > from) {
            std::memmove(bytes_.get(), bytes_.get() + from, size_ - from);
        }
        size_ -= from;
    }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// One window's runs, and the ones taken from them in order.
struct WindowRuns {
    std::vector<NoteRun> runs;
    std::vector<NoteRun> again;  // read again from a true boundary
    std::vector<NoteRun*> taken;
};

class ParallelNotes {
public:
    ParallelNotes(JsonReader& json, const ParallelLoad& options, std::vector<StoredNote>& notes, NoteIndex& index,
                  NoteArena& arena)
        : json_(json),
          threads_(std::max(1u, options.threads)),
          stretch_(std::max<std::size_t>(options.stretchBytes, 1)),
          notes_(notes),
          index_(index),
          arena_(arena) {
        for (std::size_t i = 0; i < threads_; ++i) {
            rooms_.push_back(std::make_unique<NoteArena>());
        }
        starts_.resize(threads_ + 1);
    }
    ParallelNotes(const ParallelNotes&) = delete;
    ParallelNotes& operator=(const ParallelNotes&) = delete;
    // However the read ends, the notes handed out live in the caller's arena.
    ~ParallelNotes() {
        group_.Wait();
        for (auto& room : rooms_) {
            arena_.Adopt(*room);
        }
    }

    bool Read() {
        std::FILE* file = json_.File();
        if (file == nullptr) {
            return false;
        }
        std::vector<char> rest;
        json_.TakeRest(rest);
        window_.Assign(std::string_view(rest.data(), rest.size()));
        for (int w = 0;; w ^= 1) {
            if (!Fill(file)) {
                return false;
            }
            if (window_.size() == 0) {
                return false;  // the array does not close
            }
            WindowRuns& current = windows_[w];
            StartRuns(current);
            // While the threads read this window, the notes of the one before go in.
            bool taken = Take(windows_[w ^ 1]);
            group_.Wait();
            if (!taken) {
                return false;
            }
            std::size_t at = 0;
            switch (Resolve(current, at)) {
                case NoteRun::End::ArrayClosed:
                    if (!Take(current)) {
                        return false;
                    }
                    json_.ResumeAfterArray(window_.View().substr(at), consumed_ + at);
                    return true;
                case NoteRun::End::CutShort:
                    break;
                default:
                    return false;
            }
            // The note cut short starts the next window; until a note is read, the window
            // still starts just after the '['.
            consumed_ += at;
            for (NoteRun* run : current.taken) {
                first_ = first_ && run->notes.empty();
            }
            window_.Keep(at);
        }
    }

private:
    // Reads a window's worth of the file after what the window holds.
    bool Fill(std::FILE* file) {
        if (fileDone_) {
            return true;
        }
        const std::size_t want = threads_ * stretch_;
        std::size_t got = std::fread(window_.MakeRoom(want), 1, want, file);
        window_.Grow(got);
        if (got < want) {
            if (std::ferror(file)) {
                return false;
            }
            fileDone_ = true;
        }
        return true;
    }

    // Stretch i is meant to cover [starts_[i], starts_[i + 1]); the last one runs on to the
    // window's end. Each is read on a thread of its own, into a room of its own.
    void StartRuns(WindowRuns& runs) {
        text_ = window_.View();
        count_ = std::clamp<std::size_t>(text_.size() / stretch_, 1, threads_);
        for (std::size_t i = 0; i <= count_; ++i) {
            starts_[i] = i == count_ ? kNoLimit : text_.size() / count_ * i;
        }
        runs.runs.assign(count_, NoteRun{});
        runs.again.clear();
        runs.again.reserve(count_);  // so that `taken` may point into it
        runs.taken.clear();
        work_ = [this, &runs](std::size_t i) {
            try {
                runs.runs[i] = i == 0 ? ReadNoteRun(text_, 0, starts_[1], first_, *rooms_[0])
                                      : GuessedRun(text_, starts_[i], starts_[i + 1], *rooms_[i]);
            } catch (...) {
                // Out of memory, say: nothing may leave a thread. The stretch is read again
                // on the loading thread, where the failure takes its course.
                runs.runs[i] = NoteRun{};
                runs.runs[i].begin = kNoLimit;
            }
        };
        group_.Start(count_, work_);
    }

    // The runs in order, each taken only when it starts at a true boundary (the window's
    // start, or where the run before it ended), else read again from there on this thread.
    // How the window ends; `at` is where.
    NoteRun::End Resolve(WindowRuns& runs, std::size_t& at) {
        at = 0;
        for (std::size_t i = 0; i < count_; ++i) {
            const std::size_t limit = starts_[i + 1];
            if (at >= limit) {
                continue;  // an earlier run read past this stretch
            }
            NoteRun* run = &runs.runs[i];
            if (run->begin != at) {
                runs.again.push_back(ReadNoteRun(text_, at, limit, first_ && at == 0, arena_));
                run = &runs.again.back();
            }
            runs.taken.push_back(run);
            at = run->end;
            if (run->how != NoteRun::End::Limit) {
                return run->how == NoteRun::End::CutShort && fileDone_ ? NoteRun::End::Failed : run->how;
            }
        }
        return NoteRun::End::Failed;  // the last run always ends otherwise
    }

    // Appends the notes of the runs taken, in order; false at a duplicate ID.
    bool Take(WindowRuns& runs) {
        for (NoteRun* run : runs.taken) {
            for (StoredNote& note : run->notes) {
                if (!index_.emplace(note.id, notes_.size()).second) {
                    return false;
                }
                notes_.push_back(std::move(note));
            }
        }
        runs.taken.clear();
        runs.runs.clear();
        runs.again.clear();
        return true;
    }

    JsonReader& json_;
    const std::size_t threads_;
    const std::size_t stretch_;
    std::vector<StoredNote>& notes_;
    NoteIndex& index_;
    NoteArena& arena_;
    std::vector<std::unique_ptr<NoteArena>> rooms_;  // one per stretch, kept from window to window
    WindowBytes window_;
    std::string_view text_;
    std::size_t consumed_ = 0;  // bytes before the window, from where json handed over
    bool fileDone_ = false;
    bool first_ = true;  // the window starts just after the array's '['
    std::size_t count_ = 0;
    std::vector<std::size_t> starts_;
    WindowRuns windows_[2];
    std::function<void(std::size_t)> work_;
    ThreadGroup group_;  // last: its threads are waited for before anything they use goes
};

}  // namespace

unsigned UsableThreads() {
    return std::min(ProcessorCount(), kMostThreads);
}

bool ReadNotesInParallel(JsonReader& json, const ParallelLoad& options, std::vector<StoredNote>& notes,
                         NoteIndex& index, NoteArena& arena) {
    ParallelNotes reader(json, options, notes, index, arena);
    return reader.Read();
}

}  // namespace notescore::detail

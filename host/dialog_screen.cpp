// Drawing a dialog template as text: each control placed on a grid of characters.
#include "dialog_screen.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "windows.h"

namespace host {
namespace {

// One character cell holds one UTF-8 character, so that "®" takes one column.
class Canvas {
public:
    // The grid is kept row by row: the cell (x, y) sits at y * width + x in both vectors. Each
    // cell starts as one space, which lets Lines trim what was never written.
    Canvas(int width, int height)
        : width_(width),
          height_(height),
          cells_(static_cast<std::size_t>(width * height), " "),
          marked_(static_cast<std::size_t>(width * height), false) {}

    // This is the one bounds check of the class: Write and Frame count on it to drop whatever
    // falls outside the grid. A later Put replaces both the character and the mark, so an unmarked
    // write over a marked cell also clears its mark.
    void Put(int x, int y, const std::string& character, bool mark = false) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            return;
        }
        std::size_t at = static_cast<std::size_t>(y * width_ + x);
        cells_[at] = character;
        marked_[at] = mark;
    }

    // Writes text from (x, y) on, one character a cell; returns the cells used.
    int Write(int x, int y, const std::string& text, bool mark = false) {
        int used = 0;
        for (std::size_t i = 0; i < text.size();) {
            std::size_t length = 1;
            // Bytes of the form 10xxxxxx continue a UTF-8 character. "®" is 0xC2 0xAE, and 0xAE &
            // 0xC0 is 0x80, so both bytes go into one cell.
            while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
                ++length;
            }
            Put(x + used, y, text.substr(i, length), mark);
            // Counts the cell even when Put dropped it, so the result is the length of the text
            // and not the part that is visible.
            ++used;
            i += length;
        }
        return used;
    }

    void Frame(int x, int y, int w, int h) {
        // Below two columns or rows there are no opposite edges to draw, so nothing appears;
        // callers that want a frame raise the height themselves.
        if (w < 2 || h < 2) {
            return;
        }
        for (int i = 1; i < w - 1; ++i) {
            Put(x + i, y, "-");
            Put(x + i, y + h - 1, "-");
        }
        for (int j = 1; j < h - 1; ++j) {
            Put(x, y + j, "|");
            Put(x + w - 1, y + j, "|");
        }
        Put(x, y, "+");
        Put(x + w - 1, y, "+");
        Put(x, y + h - 1, "+");
        Put(x + w - 1, y + h - 1, "+");
    }

    std::string Lines(bool highlight) const {
        std::string out;
        for (int y = 0; y < height_; ++y) {
            // Reset for each row, so every row opens and closes its own reverse video and can be
            // printed by itself.
            bool inMark = false;
            std::string line;
            for (int x = 0; x < width_; ++x) {
                std::size_t at = static_cast<std::size_t>(y * width_ + x);
                // An escape sequence is written only where the mark changes, not once per cell.
                if (highlight && marked_[at] != inMark) {
                    line += marked_[at] ? "\x1b[7m" : "\x1b[0m";
                    inMark = marked_[at];
                }
                line += cells_[at];
            }
            if (inMark) {
                line += "\x1b[0m";
            }
            // Runs after the closing escape, so blanks inside a mark that reaches the right edge
            // are kept, while unmarked blanks at the end go. An empty row still gives its line
            // break, which keeps the number of lines equal to the height.
            while (!line.empty() && line.back() == ' ') {
                line.pop_back();
            }
            out += line + "\n";
        }
        return out;
    }

private:
    int width_, height_;
    std::vector<std::string> cells_;
    std::vector<bool> marked_;
};

// Adding half a character before dividing rounds to the nearest column: 49 units give 51 / 4 = 12,
// and 50 give 52 / 4 = 13.
int Columns(int dialogUnits) {
    return (dialogUnits + 2) / 4;
}

// Rounded like Columns, with eight units to a row: 11 units give 15 / 8 = 1, and 12 give 16 / 8 =
// 2.
int Rows(int dialogUnits) {
    return (dialogUnits + 4) / 8;
}

// Counts the bytes that start a character, which for valid UTF-8 equals the cells Write uses;
// centring and wrapping depend on the two agreeing.
int CharacterCount(const std::string& text) {
    int count = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// Splits text into lines of at most width characters at spaces (and at line breaks).
std::vector<std::string> Wrap(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    std::string word;
    // Adds the pending word to the line, or starts a new line when the word and its space don't
    // fit. With width 8, "[bitmap 107]" needs 7 + 1 + 4 = 12, so it becomes "[bitmap" and "107]".
    // A word longer than the width is not split, so a returned line can exceed it.
    auto flushWord = [&] {
        if (word.empty()) {
            return;
        }
        if (!line.empty() && CharacterCount(line) + 1 + CharacterCount(word) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (char c : text) {
        // The line is stored even when empty, so blank lines in the text survive. Runs of spaces
        // shrink to one, because flushWord ignores an empty word.
        if (c == '\n') {
            flushWord();
            lines.push_back(line);
            line.clear();
        } else if (c == ' ') {
            flushWord();
        } else if (c != '\r') {
            word += c;
        }
    }
    flushWord();
    // Empty text therefore gives no lines at all, and callers draw nothing for it.
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// The first `cells` characters of text.
std::string CutToCells(const std::string& text, int cells) {
    std::size_t end = 0;
    for (int used = 0; end < text.size(); ++end) {
        // Stops only at the first byte of a character, so none is cut in half: "®ab" cut to one
        // cell ends before 'a' and keeps both bytes of "®".
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && used++ == cells) {
            break;
        }
    }
    return text.substr(0, end);
}

// Bitmap resources are known by number only.
std::string PictureName(uint16_t id) {
    return "bitmap " + std::to_string(id);
}

bool SameClass(const char* name, const char* want) {
    if (name == nullptr) {
        return false;
    }
    for (; *name != '\0' && *want != '\0'; ++name, ++want) {
        if (std::tolower(static_cast<unsigned char>(*name)) != std::tolower(static_cast<unsigned char>(*want))) {
            return false;
        }
    }
    // The loop ends when either name does; they match only if both ended together, so "Button"
    // differs from "Buttons".
    return *name == *want;
}

}  // namespace

// The class is tested first because the same low style bits mean different things for buttons and
// statics. Those bits hold a number, not flags, so they are masked and compared whole.
ControlKind KindOf(const Win32EmuControlTemplate& control) {
    if (SameClass(control.className, "Button")) {
        switch (control.style & BS_TYPEMASK) {
            case BS_PUSHBUTTON: return ControlKind::PushButton;
            case BS_DEFPUSHBUTTON: return ControlKind::DefaultPushButton;
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON: return ControlKind::RadioButton;
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_3STATE:
            case BS_AUTO3STATE: return ControlKind::CheckBox;
            case BS_GROUPBOX: return ControlKind::GroupBox;
            default: return ControlKind::Other;
        }
    }
    if (SameClass(control.className, "Static")) {
        uint32_t kind = control.style & SS_TYPEMASK;
        return kind == SS_BITMAP || kind == SS_ICON ? ControlKind::Picture : ControlKind::Text;
    }
    return ControlKind::Other;
}

std::string ShownText(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            // A doubled marker stands for a real ampersand: "Save && &Exit" is shown as "Save &
            // Exit". A single '&' is dropped, also at the end of the text.
            if (i + 1 < text.size() && text[i + 1] == '&') {
                shown += '&';
                ++i;
            }
            continue;
        }
        shown += text[i];
    }
    return shown;
}

// The first single '&' decides, and the key comes back in lower case. Pairs are skipped whole, so
// "A && &B" gives 'b'. Without a marker, or with one that ends the text, the result is '\0'.
char AcceleratorOf(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
        }
    }
    return '\0';
}

// The two extra columns are the left and right border. The view's dialog must be set, here as in
// both drawing functions.
int DialogWidth(const DialogView& view) {
    return Columns(view.dialog->cx) + 2;
}

std::string ListDialog(const DialogView& view) {
    std::string out = "== " + std::string(view.dialog->caption != nullptr ? view.dialog->caption : "") + " ==\n";
    for (const ControlView& item : view.controls) {
        if (!item.visible || item.control == nullptr) {
            continue;
        }
        std::string text = ShownText(item.text);
        std::string line;
        switch (KindOf(*item.control)) {
            case ControlKind::GroupBox:
            case ControlKind::Text: line = text; break;
            case ControlKind::Picture: line = "[" + PictureName(item.control->textResource) + "]"; break;
            case ControlKind::RadioButton: line = std::string(item.checked ? "(*) " : "( ) ") + text; break;
            case ControlKind::CheckBox: line = std::string(item.checked ? "[x] " : "[ ] ") + text; break;
            case ControlKind::DefaultPushButton: line = "[[ " + text + " ]]"; break;
            case ControlKind::PushButton: line = "[ " + text + " ]"; break;
            case ControlKind::Other: break;
        }
        // Controls of kind Other, and texts that are empty, leave no line; a button without text
        // still shows its brackets.
        if (!line.empty()) {
            out += std::string(item.focused ? "> " : "  ") + line + "\n";
        }
    }
    return out;
}

std::string DrawDialog(const DialogView& view, bool highlight) {
    const Win32EmuDialogTemplate& dialog = *view.dialog;
    int width = DialogWidth(view);
    int height = Rows(dialog.cy) + 2;
    Canvas canvas(width, height);
    canvas.Frame(0, 0, width, height);
    std::string caption = dialog.caption != nullptr ? dialog.caption : "";
    // Written over the top border; an empty caption writes nothing, so the border stays unbroken.
    canvas.Write(2, 0, caption.empty() ? "" : " " + caption + " ");

    // Frames first, so that the texts and buttons inside them stay readable.
    for (int pass = 0; pass < 2; ++pass) {
        for (const ControlView& item : view.controls) {
            if (!item.visible || item.control == nullptr) {
                continue;
            }
            const Win32EmuControlTemplate& control = *item.control;
            ControlKind kind = KindOf(control);
            bool framed = kind == ControlKind::GroupBox || kind == ControlKind::Picture ||
                          (kind == ControlKind::Text && (control.style & WS_BORDER) != 0);
            // Pass 0 takes the framed controls and pass 1 the rest. Within a pass, a later control
            // in the template overwrites an earlier one.
            if ((pass == 0) != framed) {
                continue;
            }
            // The 1 steps over the dialog's border: a control at 7, 7 lands in column 1 + 9 / 4 =
            // 3 and row 1 + 11 / 8 = 2.
            int x = 1 + Columns(control.x);
            int y = 1 + Rows(control.y);
            int w = std::max(1, Columns(control.cx));
            int h = std::max(1, Rows(control.cy));
            std::string text = ShownText(item.text);
            switch (kind) {
                case ControlKind::GroupBox:
                    canvas.Frame(x, y, w, std::max(2, h));
                    canvas.Write(x + 1, y, text.empty() ? "" : " " + text + " ");
                    break;
                case ControlKind::Picture: {
                    // The name stays inside the frame: broken at its space where the frame is
                    // narrow, cut where even that does not fit.
                    int frameHeight = std::max(3, h);
                    canvas.Frame(x, y, w, frameHeight);
                    int inner = std::max(1, w - 2);
                    std::vector<std::string> lines = Wrap("[" + PictureName(control.textResource) + "]", inner);
                    int rows = std::min(static_cast<int>(lines.size()), frameHeight - 2);
                    // Centres the rows kept: in a frame 7 high, two lines leave (5 - 2) / 2 = 1
                    // free row above them.
                    int top = y + 1 + (frameHeight - 2 - rows) / 2;
                    for (int i = 0; i < rows; ++i) {
                        const std::string& line = lines[static_cast<std::size_t>(i)];
                        int left = x + 1 + std::max(0, (inner - CharacterCount(line)) / 2);
                        canvas.Write(left, top + i, CutToCells(line, inner));
                    }
                    break;
                }
                case ControlKind::Text: {
                    bool bordered = (control.style & WS_BORDER) != 0;
                    int inner = bordered ? w - 2 : w;
                    std::vector<std::string> lines = Wrap(text, std::max(1, inner));
                    if (bordered) {
                        // The frame grows to hold every wrapped line and its two edges: three
                        // lines in a control two rows high get five rows.
                        canvas.Frame(x, y, w, std::max(static_cast<int>(lines.size()) + 2, h));
                    }
                    int top = bordered ? y + 1 : y;
                    for (std::size_t i = 0; i < lines.size(); ++i) {
                        int left = bordered ? x + 1 : x;
                        if ((control.style & SS_TYPEMASK) == SS_CENTER || bordered) {
                            // Bordered text is centred whatever its style says. The lower limit of
                            // 0 keeps a line wider than the control starting at its left edge.
                            left += std::max(0, (inner - CharacterCount(lines[i])) / 2);
                        }
                        canvas.Write(left, top + static_cast<int>(i), lines[i]);
                    }
                    break;
                }
                case ControlKind::RadioButton:
                    // The focus becomes the mark that Lines turns into reverse video; only the
                    // button kinds pass it on. Their text is not held to the control's width, just
                    // to the canvas.
                    canvas.Write(x, y, std::string(item.checked ? "(*) " : "( ) ") + text, item.focused);
                    break;
                case ControlKind::CheckBox:
                    canvas.Write(x, y, std::string(item.checked ? "[x] " : "[ ] ") + text, item.focused);
                    break;
                case ControlKind::DefaultPushButton: canvas.Write(x, y, "[[ " + text + " ]]", item.focused); break;
                case ControlKind::PushButton: canvas.Write(x, y, "[ " + text + " ]", item.focused); break;
                case ControlKind::Other: canvas.Frame(x, y, w, std::max(2, h)); break;
            }
        }
    }
    return canvas.Lines(highlight);
}

}  // namespace host

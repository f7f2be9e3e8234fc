// The host's command line: the options, their checks and the --help text.
#include "options.h"

#include "exit_status.h"
#include "module.h"
#include "page_pieces.h"

namespace host {
namespace {

// Turns the argument list into an Options value, derives the file name handed to the filter and
// builds the help text. ParseOptions goes through the arguments once: Is recognises an option that
// takes a value, TakeValue fetches that value and may move the index past it. Rules that involve
// several options wait until the whole list is read, so the order of the options does not matter
// to them. FileNameForFilter works from the parsed Options. Errors go back to the caller as text.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A backslash separates folders only on Windows; elsewhere it is an ordinary character in a file
// name. An empty name gives false, and that test has to come first because back() needs at least
// one character.
bool EndsInSeparator(const std::string& name) {
#if defined(_WIN32)
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
#else
    return !name.empty() && name.back() == '/';
#endif
}

// "--scope=all" and "--scope all" both work.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string& value,
               std::string& error) {
    const std::string& arg = args[i];
    // The comparison takes in the "=", one character more than the name. For "--scope=all" it
    // covers 8 characters and the value starts at index 8, "all". "--scope=" succeeds with an
    // empty value, so a caller that cannot use one must check.
    if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
    }
    // Advancing the caller's index keeps its loop from reading the value again as an argument of
    // its own. The next argument is taken whatever it looks like: "-o --cancel" names the output
    // "--cancel" and cancels nothing.
    value = args[++i];
    return true;
}

// The name must be followed by "=" or by nothing, so "--scopes" does not pass for "--scope" and
// ends up as an unknown option.
bool Is(const std::string& arg, const std::string& name) {
    return arg == name || (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0);
}

}  // namespace

// Returns false at the first problem with its reason in error; out then holds whatever was parsed
// up to that point. The reset at the start keeps values from an earlier call out of the result.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    out = Options{};
    bool onlyOperands = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        // A lone "-" and an empty argument count as operands, as does everything after the first
        // "--", which is how a file whose name begins with a dash can be given.
        if (onlyOperands || arg.empty() || arg[0] != '-' || arg == "-") {
            // An empty description doubles as "none given yet", so an empty operand does not use
            // up the single place.
            if (!out.description.empty()) {
                error = "one description file only (got \"" + out.description + "\" and \"" + arg + "\")";
                return false;
            }
            out.description = arg;
        } else if (arg == "--") {
            onlyOperands = true;
        } else if (arg == "-h" || arg == "--help") {
            out.help = true;
        } else if (arg == "--version") {
            out.version = true;
        } else if (arg == "--cancel") {
            out.cancel = true;
        } else if (arg == "--no-warnings") {
            out.warnings = false;
        } else if (Is(arg, "--scope")) {
            if (!TakeValue(args, i, "--scope", value, error)) {
                return false;
            }
            // When --scope is repeated the last one wins. Unset remains only if the option was
            // never given, and the checks after the loop rely on that.
            if (value == "all") {
                out.scope = ScopeAnswer::All;
            } else if (value == "selected") {
                out.scope = ScopeAnswer::Selected;
            } else {
                error = "--scope is \"all\" or \"selected\", not \"" + value + "\"";
                return false;
            }
        } else if (arg == "-o" || Is(arg, "--output")) {
            // The short form must stand alone, with its name in the next argument; "-oNAME" is an
            // unknown option. The spelling the user typed is passed on so that the "needs a value"
            // message names it.
            if (!TakeValue(args, i, arg == "-o" ? "-o" : "--output", value, error)) {
                return false;
            }
            // FileNameForFilter takes an empty output to mean that none was given, so without this
            // check "--output=" would silently fall back to the description's name.
            if (value.empty()) {
                error = "--output needs a file name";
                return false;
            }
            // The filter would append ".html" and write a hidden file inside the folder.
            if (EndsInSeparator(value)) {
                error =
                    "--output \"" + value + "\" ends in a path separator: give a file name, e.g. \"" + value + "page\"";
                return false;
            }
            out.output = value;
        } else if (Is(arg, "--filter")) {
            if (!TakeValue(args, i, "--filter", value, error)) {
                return false;
            }
            out.filter = value;
#if defined(_WIN32)
        } else if (Is(arg, "--drive")) {
            if (!TakeValue(args, i, "--drive", value, error)) {
                return false;
            }
            out.drive = value;
#endif
        } else {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    // Help and version need no description file, so they skip the remaining checks. Errors found
    // inside the loop still come first: "--help --bogus" fails.
    if (out.help || out.version) {
        return true;
    }
    if (out.cancel && out.scope != ScopeAnswer::Unset) {
        error = "--cancel and --scope contradict each other: Cancel exports nothing";
        return false;
    }
    // The drive value is assigned only in the Windows branch of the loop above.
    if (!out.drive.empty() && (out.cancel || out.scope != ScopeAnswer::Unset)) {
        error = "--drive answers the dialogs itself: leave out --scope and --cancel";
        return false;
    }
    if (out.description.empty()) {
        error = "no description file given";
        return false;
    }
    return true;
}

// A given output keeps its folder, while a name taken from the description loses it, so the
// default page lands in the current folder: "examples/orders.json" becomes "orders.json", then
// "orders".
std::string FileNameForFilter(const Options& options) {
    std::string name = options.output;
    if (name.empty()) {
        name = options.description;
        std::size_t slash = name.find_last_of("/\\");
        if (slash != std::string::npos) {
            name = name.substr(slash + 1);
        }
        // The comparison is case-sensitive, so "orders.JSON" keeps its ending. The 5 is the length
        // of ".json" and must change along with it.
        if (EndsWith(name, ".json")) {
            name.resize(name.size() - 5);
        }
    }
    // The filter appends the suffix itself, so a name that already has it would get it twice. This
    // applies to both sources of the name. sizeof counts the literal's closing null, hence the
    // minus one; the macro must stay a string literal, since a pointer would give the wrong
    // length.
    if (EndsWith(name, PAGE_FILE_SUFFIX)) {
        name.resize(name.size() - (sizeof(PAGE_FILE_SUFFIX) - 1));
    }
    return name;
}

// The statuses come from the constants, so their numbers here follow any change to them. The whole
// text is one expression with conditional blocks inside it: neighbouring literals join without a
// plus, and both --filter branches end in a literal that the next lines continue. An edit must
// keep the expression valid with and without _WIN32.
std::string HelpText(const std::string& program) {
    return "Usage: " + program +
           " [OPTIONS] DESCRIPTION.json\n"
           "\n"
           "Exports a view to an HTML page the way the Notes client does it: loads the filter\n"
           "module, builds the database that DESCRIPTION.json describes in the emulated Notes\n"
           "core, hands the filter the view record and its column descriptors, and calls the\n"
           "filter's ExportView. The filter then shows its About box, asks whether to export\n"
           "all documents or only the selected ones, and writes NAME.html.\n"
           "\n"
           "Answering the dialogs:\n"
           "  With --scope or --cancel the host answers them as told. Otherwise, when standard\n"
           "  input is a terminal, it draws each dialog on the terminal and you choose with the\n"
           "  keys shown (Tab and the arrows move, Space presses, Enter, Esc; Ctrl-C cancels).\n"
           "  Otherwise it answers as a user pressing Enter at each dialog: OK at the About box\n"
           "  and OK at the options dialog (all documents), and says so.\n"
           "\n"
           "Options:\n"
           "  -o, --output NAME      the file name the user gives; the filter appends \".html\"\n"
           "                         (NAME.html is accepted as well). Default: the description's\n"
           "                         name without \".json\", in the current folder.\n"
           "      --scope all        press OK with \"All documents\" chosen\n"
           "      --scope selected   choose \"Selected documents\", then press OK\n"
           "      --cancel           press Cancel in the options dialog\n"
#if defined(_WIN32)
           "      --filter PATH      the filter module to load (default: ..\\" TABULOR_PRODUCT_FOLDER "\\" +
           std::string(kFilterFileName) +
           "\n"
           "                         from this program's folder, the build's product)\n"
#else
           "      --filter PATH      the filter module to load (default: " +
           std::string(kFilterFileName) +
           "\n"
           "                         beside this program)\n"
#endif
           "      --no-warnings      say nothing about what in the description looks like a\n"
           "                         mistake (see below)\n"
#if defined(_WIN32)
           "      --drive SCRIPT     answer the real dialogs with the driver thread, step by\n"
           "                         step as SCRIPT says; the steps and the dialogs' control\n"
           "                         ids are listed in docs/windows.md (\"Driver scripts\")\n"
#endif
           "  -h, --help             show this text\n"
           "      --version          show the host's version\n"
           "\n"
           "Exit statuses:\n"
           "  " +
           std::to_string(kExitSuccess) +
           "  the page was written\n"
           "  " +
           std::to_string(kExitExportFailed) +
           "  the export failed: the filter returned a status (shown with its meaning) or\n"
           "     showed a message; or this text or the version could not be written\n"
           "  " +
           std::to_string(kExitUsage) +
           "  usage error, or the description file does not load (file:line:column: why)\n"
           "  " +
           std::to_string(kExitFilterNotLoadable) +
           "  the filter module cannot be loaded (the loader's reason is shown)\n"
           "  " +
           std::to_string(kExitCancelled) +
           "  the user pressed Cancel; no file is written\n"
           "  " +
           std::to_string(kExitDialogError) +
           "  a dialog was left open or could not be shown\n"
           "  " +
           std::to_string(kExitOutOfMemory) +
           "  memory ran out: loading the description, in the host, a dialog or\n"
           "     a Notes operation of the export (one line says what ran out)\n"
           "  " +
           std::to_string(kExitInterrupted) +
           "  Ctrl-C at a dialog: nothing is written\n"
           "\n"
           "Messages the filter shows appear on standard error, as the client would show them;\n"
           "after a failure the host says where the export stopped (document, column, formula)\n"
           "and how much of the page was written. A long export shows its progress when\n"
           "standard error is a terminal.\n"
           "\n"
           "Warnings: once the description is loaded, the host says on standard error, one\n"
           "line each (file:line:column: warning: ...), what loads but looks like a mistake:\n"
           "a number or time format on a column that shows its item as it is (formats apply\n"
           "to formula columns), and an item name, in a column's \"item\" or in its formula,\n"
           "that no document of the file holds. They change neither the page nor the exit\n"
           "status; --no-warnings leaves them out.\n"
           "\n"
           "Example:\n"
           "  " +
           program +
           " --scope all -o orders examples/orders.json\n"
           "  writes orders.html in the current folder with every document of the sample\n"
           "  order book.\n";
}

}  // namespace host

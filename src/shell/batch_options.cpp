/*
 * Turns argv into a CommandLine by two passes over two constant tables, one of commands and one of
 * options, and holds the small helpers that report bad options and write to standard output.
 * ReadCommandLine first settles which command the line asks for, because whether an option is
 * accepted depends on it even when the command word comes later. The second pass then sorts the
 * words into operands and options, leaving the option values as unparsed text. Every refusal goes
 * through RefuseOption, which prints the message and yields the exit code that the callers hand
 * straight back.
 */
#include "shell/batch_options.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "shell/program.h"

namespace {

// One option: its name as typed, whether it takes a value, and the commands
// it belongs to.
struct OptionRow {
    std::string_view name;
    bool takesValue = false;
    // One bit for each command that accepts the option; TakeOption refuses the option when the bit
    // of the line's command is not set.
    CommandSet commands = 0;
};

// Maps a word as typed to its command. Two words may share one command, as --help and -h do.
struct CommandRow {
    std::string_view name;
    Command command;
};

// The order matters where a command has two names: CommandName returns the first match, so --help
// has to stay ahead of -h to be the name shown in messages. Command::INTERACTIVE has no row, since
// it is what a line without a command word means.
constexpr std::array COMMAND_TABLE = {
    CommandRow{"--csv", Command::CSV},           CommandRow{"--list", Command::LIST},
    CommandRow{"--plot", Command::PLOT},         CommandRow{"--help", Command::HELP},
    CommandRow{"--version", Command::VERSION},   CommandRow{"-h", Command::HELP},
    CommandRow{"--band", Command::BAND},         CommandRow{"--from-spice", Command::FROM_SPICE},
    CommandRow{"--to-spice", Command::TO_SPICE}, CommandRow{"--touchstone", Command::TOUCHSTONE},
};

// Sets of a single command, to be joined with | in the option table.
constexpr CommandSet PLOT_ONLY = CommandBit(Command::PLOT);
constexpr CommandSet INTERACTIVE_ONLY = CommandBit(Command::INTERACTIVE);
constexpr CommandSet CSV_ONLY = CommandBit(Command::CSV);
constexpr CommandSet BAND_ONLY = CommandBit(Command::BAND);
constexpr CommandSet FROM_SPICE_ONLY = CommandBit(Command::FROM_SPICE);
constexpr CommandSet TO_SPICE_ONLY = CommandBit(Command::TO_SPICE);
constexpr CommandSet TOUCHSTONE_ONLY = CommandBit(Command::TOUCHSTONE);

// The interactive program takes the sweep's and the plot's options as the
// parameter screen's starting values, and --set as a change of the circuit
// it loads.
constexpr std::array OPTION_TABLE = {
    OptionRow{"--in", true, SWEEP_COMMANDS | TO_SPICE_ONLY | INTERACTIVE_ONLY},
    OptionRow{"--out", true, SWEEP_COMMANDS | TO_SPICE_ONLY | FROM_SPICE_ONLY | INTERACTIVE_ONLY},
    OptionRow{"--start", true, SWEEP_COMMANDS | TO_SPICE_ONLY | INTERACTIVE_ONLY},
    OptionRow{"--stop", true, SWEEP_COMMANDS | TO_SPICE_ONLY | INTERACTIVE_ONLY},
    OptionRow{"--points", true, SWEEP_COMMANDS | TO_SPICE_ONLY | INTERACTIVE_ONLY},
    OptionRow{"--linear", false, SWEEP_COMMANDS | TO_SPICE_ONLY | INTERACTIVE_ONLY},
    OptionRow{"--spice", true, SWEEP_COMMANDS},
    OptionRow{"--png", true, PLOT_ONLY},
    OptionRow{"--level-range", true, PLOT_ONLY | INTERACTIVE_ONLY},
    OptionRow{"--max-level", true, PLOT_ONLY | INTERACTIVE_ONLY},
    OptionRow{"--delay-range", true, PLOT_ONLY | INTERACTIVE_ONLY},
    OptionRow{"--set", true, SWEEP_COMMANDS | TO_SPICE_ONLY | FROM_SPICE_ONLY | INTERACTIVE_ONLY},
    OptionRow{"--step", true, static_cast<CommandSet>(SWEEP_COMMANDS & ~TOUCHSTONE_ONLY)},
    OptionRow{"--adapter", true, INTERACTIVE_ONLY | PLOT_ONLY},
    OptionRow{"--display", true, INTERACTIVE_ONLY},
    OptionRow{"--at", true, CSV_ONLY},
    OptionRow{"--band-db", true, BAND_ONLY},
    OptionRow{"--ref", true, CSV_ONLY | PLOT_ONLY},
    OptionRow{"--tolerance", false, CSV_ONLY | BAND_ONLY | PLOT_ONLY},
    OptionRow{"--runs", true, CSV_ONLY | BAND_ONLY | PLOT_ONLY | INTERACTIVE_ONLY},
    OptionRow{"--seed", true, CSV_ONLY | BAND_ONLY | PLOT_ONLY | INTERACTIVE_ONLY},
    OptionRow{"--dist", true, CSV_ONLY | BAND_ONLY | PLOT_ONLY | INTERACTIVE_ONLY},
    OptionRow{"--tolerance-all", true, CSV_ONLY | BAND_ONLY | PLOT_ONLY | INTERACTIVE_ONLY},
    OptionRow{"--zin", false, CSV_ONLY | BAND_ONLY},
    OptionRow{"--z0", true, CSV_ONLY | BAND_ONLY | PLOT_ONLY | TOUCHSTONE_ONLY | INTERACTIVE_ONLY},
    OptionRow{"--return-loss", true, BAND_ONLY},
    OptionRow{"--ports", true, TOUCHSTONE_ONLY},
    OptionRow{"--smith", false, PLOT_ONLY},
};

// A word split at its first "=" when it is a long option: --points=31 is
// --points with the value 31.
struct Word {
    std::string_view name;
    std::string_view value;
    // Tells --points= (a value is given, and it is empty) from --points (the value is still to
    // come from the next word).
    bool hasValue = false;
};

// Only the first "=" splits, so --set=A=5 gives --set with the value A=5. A word that does not
// start with "--" stays whole, even with "=" in it.
Word SplitWord(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (!text.starts_with("--") || equals == std::string_view::npos) return {text, {}, false};
    return {text.substr(0, equals), text.substr(equals + 1), true};
}

// A lone "-" and an empty word count as operands; the size test also keeps front() off an empty
// view. A negative number such as -20 does count as an option word, so it gets through only as the
// value of an option.
bool IsOptionWord(std::string_view text) { return text.size() > 1 && text.front() == '-'; }

const CommandRow* FindCommand(std::string_view name) {
    for (const CommandRow& row : COMMAND_TABLE) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

const OptionRow* FindOption(std::string_view name) {
    for (const OptionRow& row : OPTION_TABLE) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

// "the interactive program", "--plot", "--csv, --list and --plot".
std::string CommandsText(CommandSet commands) {
    // Gathers the names before joining them, because the separator depends on how many there are:
    // with three names, i = 1 gets ", " and i = 2, the last, gets " and ".
    std::vector<std::string> names;
    for (const Command command :
         {Command::INTERACTIVE, Command::CSV, Command::LIST, Command::PLOT, Command::BAND, Command::TOUCHSTONE,
          Command::FROM_SPICE, Command::TO_SPICE, Command::HELP, Command::VERSION}) {
        if ((commands & CommandBit(command)) == 0) continue;
        names.emplace_back(command == Command::INTERACTIVE ? "the interactive program" : CommandName(command));
    }
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

// The first pass: which command the line asks for.  The values of options
// are passed over, so that a value that looks like a command stays a value.
// --help and --version end the search at once.  0, or the refusal of a
// second command.
int FindCommandOfLine(int argc, char** argv, Command& command) {
    // INTERACTIVE doubles as "no command seen yet" in the tests below.
    command = Command::INTERACTIVE;
    std::string_view conflict;
    for (int i = 1; i < argc; ++i) {
        const Word word = SplitWord(argv[i]);
        if (word.name == "--") break;
        const CommandRow* row = FindCommand(word.name);
        if (row == nullptr) {
            const OptionRow* option = FindOption(word.name);
            // Steps over the value in the next word, so --out --csv names a file called --csv. The
            // other two loops over argv must skip values by the same rule, or they would disagree
            // about which words are commands.
            if (option != nullptr && option->takesValue && !word.hasValue) ++i;
            continue;
        }
        if (row->command == Command::HELP || row->command == Command::VERSION) {
            command = row->command;
            return EXIT_OK;
        }
        // A conflict is remembered rather than refused here, because a later --help or --version
        // still wins. Repeating the same command is no conflict, and only the first differing word
        // is kept for the message.
        if (command != Command::INTERACTIVE && command != row->command && conflict.empty()) conflict = word.name;
        if (command == Command::INTERACTIVE) command = row->command;
    }
    if (!conflict.empty()) {
        return RefuseOption(std::string(CommandName(command)) + " and " + std::string(conflict) +
                            " are two commands; give one");
    }
    return EXIT_OK;
}

// With --help or --version, which win over every other command and option:
// still no word may be an option that no command has.  0, or its refusal.
int RefuseUnknownOptions(int argc, char** argv, CommandLine& line) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view text = argv[i];
        if (text == "--") break;
        if (!IsOptionWord(text)) continue;
        const Word word = SplitWord(text);
        if (FindCommand(word.name) != nullptr) continue;
        const OptionRow* option = FindOption(word.name);
        if (option == nullptr) {
            line.unknownOption = true;
            return RefuseOption("unknown option " + std::string(text));
        }
        if (option->takesValue && !word.hasValue) ++i;
    }
    return EXIT_OK;
}

// One option word of the second pass; i is moved past its value.
int TakeOption(int argc, char** argv, int& i, const Word& word, CommandLine& line) {
    const OptionRow* row = FindOption(word.name);
    if (row == nullptr) {
        line.unknownOption = true;
        return RefuseOption("unknown option " + std::string(argv[i]));
    }
    // The option exists but belongs elsewhere, so the message says where: --png with --csv gives
    // "--png is an option of --plot".
    if ((row->commands & CommandBit(line.command)) == 0) {
        return RefuseOption(std::string(row->name) + " is an option of " + CommandsText(row->commands));
    }
    if (!row->takesValue) {
        if (word.hasValue) return RefuseOption(std::string(row->name) + " takes no value");
        line.options.push_back({row->name, {}});
        return EXIT_OK;
    }
    if (word.hasValue) {
        line.options.push_back({row->name, word.value});
        return EXIT_OK;
    }
    if (i + 1 >= argc) return RefuseOption(std::string(row->name) + " needs a value");
    // The next word is taken whatever it looks like, which lets --max-level -20 work. Moving i
    // here keeps the caller's loop from reading the value again as a word of its own. Repeated
    // options are all kept, in the order typed.
    line.options.push_back({row->name, argv[++i]});
    return EXIT_OK;
}

}  // namespace

// Gives an empty view for a command without a row, which is why CommandsText words INTERACTIVE
// itself.
std::string_view CommandName(Command command) {
    for (const CommandRow& row : COMMAND_TABLE) {
        if (row.command == command) return row.name;
    }
    return {};
}

// Anything left in line from before is dropped. After a refusal line may be partly filled, so only
// command and unknownOption are of use then.
int ReadCommandLine(int argc, char** argv, CommandLine& line) {
    line = CommandLine{};
    const int status = FindCommandOfLine(argc, argv, line.command);
    if (status != EXIT_OK) return status;
    const bool helpOrVersion = line.command == Command::HELP || line.command == Command::VERSION;
    if (helpOrVersion) return RefuseUnknownOptions(argc, argv, line);
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view text = argv[i];
        // After "--" each word is an operand, even one that looks like an option or a command.
        if (optionsEnded || !IsOptionWord(text)) {
            line.operands.push_back(text);
            continue;
        }
        if (text == "--") {
            optionsEnded = true;
            continue;
        }
        const Word word = SplitWord(text);
        const CommandRow* command = FindCommand(word.name);
        if (command != nullptr) {
            // --csv=FILE names the file as --csv FILE does.
            if (word.hasValue) line.operands.push_back(word.value);
            // The command itself was settled by the first pass; passing it to TakeOption would
            // refuse it as unknown.
            continue;
        }
        const int optionStatus = TakeOption(argc, argv, i, word, line);
        if (optionStatus != EXIT_OK) return optionStatus;
    }
    return EXIT_OK;
}

// Flushes at once, so that a failure such as a full disk shows up here and not after the caller
// has gone on. Empty text counts as written.
bool WriteStandardOutput(std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // Saved straight after fwrite, whose error is the one to report when the write falls short;
    // fflush is then not called at all. If only the flush fails, errno is read after it instead.
    const int writeError = errno;
    const bool flushed = written && std::fflush(stdout) == 0;
    if (flushed) return true;
    const int error = written ? errno : writeError;
    std::fprintf(stderr, "qz: standard output: %s\n", std::strerror(error));
    // Said once: what could not be written is not tried again at the end.
    std::clearerr(stdout);
    return false;
}

// Meant for the end of the run: takes the exit code so far and turns success into EXIT_FAILED if
// the output did not all get out. An earlier failure code is passed on unchanged.
int FinishStandardOutput(int status) {
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && std::ferror(stdout) == 0) return status;
    if (status != EXIT_OK) return status;  // the failure before has been said
    // When the flush succeeds but the stream's error flag is set, the failure happened in some
    // earlier write and errno no longer tells its cause, hence the general wording.
    std::fprintf(stderr, "qz: standard output: %s\n", flushed ? "write error" : std::strerror(error));
    return EXIT_FAILED;
}

int RefuseOption(const std::string& message) {
    std::fprintf(stderr, "qz: %s\n", message.c_str());
    return EXIT_BAD_OPTION;
}

// The whole text must be one decimal integer: "31x", "+31", " 31" and empty text all fail, as does
// a number too large for int. Use value only after true, since "31x" stores 31 before it is turned
// down.
bool ReadWholeInteger(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// The command line, read the way Linux tools read theirs: the command
// (--csv, --list, --plot, --band, --touchstone, --help, --version, or none for the
// interactive program) may stand anywhere among the options, an option's value may be
// the next word or follow "=" (--points 31, --points=31), "--" ends the
// options, "-h" is --help, and an option that belongs to another command is
// refused with the command it belongs to.  What the options mean is left to
// their command (batch_request.cpp, batch_plot.cpp, main.cpp); this only sorts the
// words out.  Also what the option readers of the batch commands share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a command line asks for.
enum class Command : uint8_t { INTERACTIVE, CSV, LIST, PLOT, HELP, VERSION, FROM_SPICE, TO_SPICE, BAND, TOUCHSTONE };

// A set of commands, one bit each.
using CommandSet = uint16_t;

constexpr CommandSet CommandBit(Command command) {
    return static_cast<CommandSet>(1U << static_cast<unsigned>(command));
}

constexpr CommandSet SWEEP_COMMANDS = CommandBit(Command::CSV) | CommandBit(Command::LIST) | CommandBit(Command::PLOT) |
                                      CommandBit(Command::BAND) | CommandBit(Command::TOUCHSTONE);

// An option as given, with its value ("" for an option without one).
struct GivenOption {
    std::string_view name;
    std::string_view value;
};

struct CommandLine {
    Command command = Command::INTERACTIVE;
    std::vector<GivenOption> options;        // in the order given
    std::vector<std::string_view> operands;  // the words that are no option: the circuit file
    bool unknownOption = false;              // the refusal was of an option no command has
};

// The command word of a command ("--csv"), or "" for the interactive program.
std::string_view CommandName(Command command);

// Sorts argv[1..argc-1] out.  --help (or -h) and --version anywhere win over
// every other command and option, but not over an option no command has.
// 0, or EXIT_BAD_OPTION after the message on standard error: an unknown
// option (wherever it stands), two commands, an option of another command, a
// missing value or a value given to an option that takes none.  line.command
// is the command asked for also after a refusal.
int ReadCommandLine(int argc, char** argv, CommandLine& line);

// Writes text to standard output and flushes it; false after "qz: standard
// output: REASON" on standard error (a full disc, a closed pipe).
bool WriteStandardOutput(std::string_view text);

// The exit status once standard output is flushed: a success whose output
// could not be written becomes a failure, said on standard error.  Every
// command ends through this, so that no lost output exits 0.
int FinishStandardOutput(int status);

// Writes "qz: MESSAGE" to standard error; returns EXIT_BAD_OPTION.
int RefuseOption(const std::string& message);

// The whole of text as a decimal integer; false for anything else.
bool ReadWholeInteger(std::string_view text, int& value);

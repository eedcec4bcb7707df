// qz: the interactive network analyser, or one of its batch commands.
#include <cstdio>
#include <string_view>

#include "shell/batch.h"
#include "shell/main_menu.h"

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_NO_TERMINAL = 1;
constexpr int EXIT_BAD_OPTION = 2;

constexpr std::string_view USAGE_TEXT =
    "Usage: qz [FILE]\n"
    "       qz --csv FILE [--in N] [--out N] [--start F] [--stop F] [--points N] [--linear]\n"
    "       qz --list FILE [--in N] [--out N] [--start F] [--stop F] [--points N] [--linear]\n"
    "       qz --help\n"
    "       qz --version\n"
    "\n"
    "Without an option qz runs the interactive network analyser on the terminal;\n"
    "FILE is a circuit file loaded at start (\".CKT\" is added to a name without \".\").\n"
    "  --csv FILE   analyse FILE and write the response as CSV to standard output\n"
    "  --list FILE  analyse FILE and write the response as a value listing\n"
    "  --in N, --out N      input and output node (default: the circuit's first and last)\n"
    "  --start F, --stop F  frequency range, 1mHz to 1THz, engineering suffixes allowed\n"
    "  --points N           number of frequencies, 3 to 541\n"
    "  --linear             linear instead of logarithmic frequency steps\n"
    "  --help       show this text\n"
    "  --version    show the program's version\n";
constexpr std::string_view VERSION_TEXT = "QZR Version 2.00";

// Large: the network model alone holds six 33 x 33 matrices.
ShellState shellState;
Console console;

void Print(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

int RunInteractive(int argc, char** argv) {
    if (!ConsoleOpenTerminal(console)) {
        Print(stderr, "qz: no terminal to run on; the interactive program needs one (see qz --help)\n");
        return EXIT_NO_TERMINAL;
    }
    InitShellState(shellState);
    shellState.hasArgument = argc > 1;
    if (shellState.hasArgument) shellState.argument = argv[1];
    MainMenu(console, shellState);
    ConsoleClose(console);
    return EXIT_OK;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view option = argc > 1 ? std::string_view(argv[1]) : std::string_view();
    if (option == "--help") {
        Print(stdout, USAGE_TEXT);
        return EXIT_OK;
    }
    if (option == "--version") {
        Print(stdout, VERSION_TEXT);
        Print(stdout, "\n");
        return EXIT_OK;
    }
    if (option == "--csv" || option == "--list") return RunBatchCommand(argc, argv);
    if (option.starts_with("--")) {
        Print(stderr, "qz: unknown option ");
        Print(stderr, option);
        Print(stderr, "\n");
        Print(stderr, USAGE_TEXT);
        return EXIT_BAD_OPTION;
    }
    return RunInteractive(argc, argv);
}

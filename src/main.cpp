// qz: the interactive network analyser, or one of its batch commands.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/console/screen.h"
#include "platform/console/terminal.h"
#include "platform/console/terminal_type.h"
#include "platform/graphics/graphics.h"
#include "platform/host/host_files.h"
#include "shell/batch.h"
#include "shell/batch_options.h"
#include "shell/batch_request.h"
#include "shell/environment.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/start_settings.h"

namespace {

// Kept in step with the manual page (docs/qz.1); a test compares the options
// the two name.
constexpr std::string_view USAGE_TEXT =
    "Usage: qz [--adapter ADAPTER] [--display DISPLAY] [OPTIONS] [FILE]\n"
    "       qz --csv FILE [OPTIONS] [--at F,F,...] [--ref OLD.CKT] [--zin [--z0 R]]\n"
    "       qz --list FILE [OPTIONS]\n"
    "       qz --plot FILE --png OUT.png [OPTIONS] [PLOT OPTIONS] [--ref OLD.CKT]\n"
    "       qz --band FILE [OPTIONS] [--band-db N]\n"
    "       qz --band FILE [OPTIONS] --zin [--return-loss N] [--z0 R]\n"
    "       qz --touchstone FILE [OPTIONS] [--ports 1] [--z0 R] > OUT.s2p\n"
    "       qz --csv|--plot|--band FILE --tolerance [TOLERANCE OPTIONS] [OPTIONS]\n"
    "       qz --csv|--list|--plot|--band|--touchstone --spice DECK.cir [OPTIONS]\n"
    "          [--out NAME]\n"
    "       qz --from-spice DECK.cir [--out NAME] > OUT.CKT\n"
    "       qz --to-spice FILE [OPTIONS] > DECK.cir\n"
    "       qz --help\n"
    "       qz --version\n"
    "\n"
    "Without a command qz runs the interactive network analyser in the terminal\n"
    "(80 x 25 at least); FILE is a circuit file loaded at start (\".CKT\" is added\n"
    "to a name without \".\").  Menu: H)elp, L)oad, E)dit, S)ave, A)nalyse,\n"
    "Z)ap, X)it; type the letter and press Enter.  OPTIONS and PLOT OPTIONS are\n"
    "the parameter screen's starting values, and --set changes FILE as loaded.\n"
    "On the finished plot T tunes a component's value (Up/Down through E24), and\n"
    "M draws the envelope of a tolerance analysis (TOLERANCE OPTIONS, below).\n"
    "  --adapter ADAPTER  the plot's graphics adapter: vga (default), vga350, ega,\n"
    "                     hercules or cga\n"
    "  --display DISPLAY  how the plot is shown: kitty, sixel or text (default:\n"
    "                     what the terminal answers it can show)\n"
    "\n"
    "Batch commands, which write to standard output:\n"
    "  --csv FILE         the response of FILE as CSV\n"
    "  --list FILE        the response of FILE as a value listing\n"
    "  --plot FILE --png OUT.png\n"
    "                     the plot of FILE as a PNG picture\n"
    "  --band FILE        the peak of the sweep and the frequencies 3 dB below it\n"
    "                     on either side, with the band's width, centre and Q,\n"
    "                     as CSV\n"
    "  --touchstone FILE  the S-parameters of the two-port input node / output\n"
    "                     node, both terminated in Z0 by qz, as Touchstone 1.1\n"
    "  --from-spice DECK  the circuit of a SPICE deck as a circuit file: the node\n"
    "                     the AC source drives is node 1, the output the last\n"
    "                     node; comment lines name the nodes and give the sweep\n"
    "  --to-spice FILE    FILE as a SPICE deck whose .print ac gives the CSV's\n"
    "                     amplitude and phase in ngspice\n"
    "  --spice DECK       with --csv, --list, --plot, --band or --touchstone: the\n"
    "                     deck's circuit, swept at ngspice's frequencies of its\n"
    "                     .ac line; its input is the node the V (or I) source\n"
    "                     with AC drives, its output the first node of .print ac\n"
    "                     or --out NAME (a SPICE name), as ngspice's vm and vp\n"
    "                     give it.\n"
    "                     The reader takes R, L, C, E, G, T, V and I (without AC\n"
    "                     a V joins its nodes, an I is left out), .subckt and X,\n"
    "                     .param, .func, {expressions}, m=, .ac, .print and the\n"
    "                     ac and print of .control; it refuses other elements\n"
    "                     (D, Q, M, J, K, B, S, W, F, H), .include and .lib,\n"
    "                     with DECK:LINE:COLUMN: message\n"
    "OPTIONS:\n"
    "  --in N, --out N      input and output node (default: the circuit's first\n"
    "                       and last)\n"
    "  --start F, --stop F  frequency range, 1mHz to 1THz (default 1 to 1G), with\n"
    "                       engineering suffixes and an optional Hz: 10k, 2.5MHz\n"
    "  --points N           number of frequencies, 3 to 541 (default 91)\n"
    "  --linear             linear instead of logarithmic frequency steps\n"
    "  --at F,F,...         --csv only: a row at each of these frequencies instead\n"
    "                       of the sweep\n"
    "  --ref OLD.CKT        --csv: OLD's values at the same frequencies in further\n"
    "                       columns; --plot: OLD's traces drawn beneath\n"
    "  --band-db N          --band only: how far below the peak the edges lie, in\n"
    "                       dB (default 3)\n"
    "  --set NAME=VALUE     a component's value for this run, FILE unchanged:\n"
    "                       R1=2.2k, V1=50 (a source's gain), V1.2=75 (the value\n"
    "                       on its second line); again for more\n"
    "  --step NAME=LIST     --csv, --list, --plot, --band: a run for each value,\n"
    "                       LIST 1k,2.2k,4.7k or 1k..10k/5 (5 values, log spaced)\n"
    "                       or E12:1k..10k (E6 E12 E24 E48 E96); twice at most\n"
    "                       (nested), 1000 runs; the rows begin with the values\n"
    "  --zin                --csv: the input's impedance, return loss, reflection\n"
    "                       angle and VSWR in further columns; --band: the match\n"
    "                       band, where the return loss is at least --return-loss\n"
    "  --z0 R               the reference impedance of --zin, --touchstone and\n"
    "                       --smith, and of the plot's Z, RL and S keys, in ohms\n"
    "                       (default 50)\n"
    "  --return-loss N      --band --zin: the match band's return loss in dB\n"
    "                       (default 10)\n"
    "  --ports N            --touchstone: 2 (default), or 1 for the input alone\n"
    "TOLERANCE OPTIONS (Monte Carlo, on each component's tolerance field in %):\n"
    "  --tolerance          --csv: each frequency's nominal level and the runs'\n"
    "                       min, max, mean, sd, phase and delay min and max;\n"
    "                       --band: a row a run (run 0 nominal), the spread on\n"
    "                       standard error; --plot: the envelope beneath\n"
    "  --runs N             runs, 1 to 100000 (default 200)\n"
    "  --seed S             the generator's seed (default 1): the same bytes on\n"
    "                       every machine and number of threads\n"
    "  --dist uniform|normal  value (1 + t/100 u), u uniform in [-1, 1] (default),\n"
    "                       or normal with t as 3 sigma, cut at +-t\n"
    "  --tolerance-all P    P % for every value whose line gives no tolerance\n"
    "PLOT OPTIONS:\n"
    "  --level-range N      height of the level axis in dB, -200 to 200, not 0\n"
    "                       (default 100; negative turns the axis upside down)\n"
    "  --max-level N        highest level on the axis in dB, -200 to 200 (default 0)\n"
    "  --delay-range T      top of the delay axis in seconds, 1p to 200 (default 1u)\n"
    "  --adapter ADAPTER    as above\n"
    "  --smith              the Smith chart of the input's reflection instead\n"
    "\n"
    "  -h, --help         show this text\n"
    "  --version          show the program's version\n"
    "\n"
    "A circuit file's comment \"' sweep: --start F --stop F --points N\" (with\n"
    "--linear, --in N, --out N) gives the sweep; the command line wins over it.\n"
    "Options and the command may come in any order; a value follows its option\n"
    "as the next word or after \"=\" (--points=31), and \"--\" ends the options.\n"
    "Exit status: 0 success, 1 a file or circuit that fails (or no terminal),\n"
    "2 a bad option or value.  See qz(1).\n";

// Writes exactly text.size() bytes, so the view needs no terminating zero and a '%' in the text is
// not read as a format. The result of fwrite is dropped. Both callers pass stderr; text for
// standard output goes through WriteStandardOutput instead, whose result becomes the exit status.
void Print(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

// --adapter and --display.  False with the message written when one is bad.
bool TakeDisplayOptions(const CommandLine& line, Graphics& graphics, Terminal& terminal) {
    // Options are taken in the order of line.options, so a repeated one is applied again, and
    // those before a bad one have already taken effect when false is returned. That does no harm
    // as long as the caller ends the run on false, as RunInteractive does.
    for (const GivenOption& given : line.options) {
        if (given.name != "--adapter" && given.name != "--display") continue;
        // Both are only filled by the name lookups below, and each is used only after its lookup
        // has returned true.
        GraphicsAdapter adapter{};
        ConsoleDisplay display{};
        // The option's name is tested before its value is looked up, so a value is tried only
        // against the names of its own option. With --adapter=sixel the adapter lookup fails, the
        // second test fails on the option's name, and the last branch refuses it with "--adapter
        // takes vga, vga350, ega, hercules or cga, not sixel".
        if (given.name == "--adapter" && GraphicsAdapterFromName(given.value, adapter)) {
            GraphicsChooseAdapter(graphics, adapter);
        } else if (given.name == "--display" && ConsoleDisplayFromName(given.value, display)) {
            ConsoleChooseDisplay(terminal, display);
        } else {
            // The names in these two messages are written out by hand, so a new adapter or display
            // has to be added here and in USAGE_TEXT as well as in the lookups. The chain starts
            // from a std::string because two plain literals cannot be joined with +.
            RefuseOption(std::string(given.name) +
                         (given.name == "--adapter" ? " takes vga, vga350, ega, hercules or cga, not "
                                                    : " takes kitty, sixel or text, not ") +
                         std::string(given.value));
            return false;
        }
    }
    return true;
}

// Runs in two halves. Up to the opening of the console everything can still be refused, with a
// message and a plain return; from then on there is no early return, so ConsoleClose is reached
// once MainMenu comes back. A new check that can fail belongs in the first half, or it has to
// close the console itself.
int RunInteractive(const CommandLine& line, const ProgramEnvironment& environment) {
    // Large (the network model alone holds three 33 x 33 matrices, the
    // graphics display a framebuffer), so not on the stack; they live for
    // the whole run.
    const auto ownedShellState = std::make_unique<ShellState>();
    const auto ownedConsole = std::make_unique<Console>();
    // Needed before the options are looked at, because TakeDisplayOptions puts the chosen display
    // in it; the device the console opens is made from the same record further down.
    const TerminalRecord terminal = TerminalNew();
    ShellState& shellState = *ownedShellState;
    Console& console = *ownedConsole;
    // The adapter goes into the shell state's graphics and the display into the terminal record,
    // both ahead of the steps that use them. The message has been written by then, so only the
    // status is left to return.
    if (!TakeDisplayOptions(line, shellState.graphics, *terminal)) return EXIT_BAD_OPTION;
    // No operand is fine, and so is one. With "qz A.CKT B.CKT" the message names B.CKT, the first
    // operand too many, and the result of RefuseOption serves as the exit status.
    if (line.operands.size() > 1) {
        return RefuseOption("only one circuit file, not also " + std::string(line.operands[1]));
    }
    // The sweep's and the plot's options, and --set, are checked before the
    // terminal is asked for, as a batch command checks them.
    BatchOptions startOptions;
    // Only reads the options into startOptions; the shell state does not get them until
    // TakeStartOptions, after it has been initialised. Any failure here ends with EXIT_BAD_OPTION,
    // whichever status the reader gave.
    if (ReadStartOptions(line, startOptions) != EXIT_OK) return EXIT_BAD_OPTION;
    // A terminal that cannot be used is not a mistake on the command line, so it ends with
    // EXIT_FAILED rather than EXIT_BAD_OPTION, as the usage text tells the user.
    if (!ConsoleOpenDevice(console, TerminalDevice(*terminal))) {
        Print(stderr, "qz: " + ConsoleTerminalRefusal() + "\n");
        return EXIT_FAILED;
    }
    // The console keeps a bare pointer into the shell state. It stays valid because
    // ownedShellState is declared before ownedConsole and is therefore destroyed after it; keep
    // that order.
    console.graphics = &shellState.graphics;
    // The --adapter choice is already in shellState.graphics at this point, so an initialisation
    // that reset the graphics would lose it. The start options go on top of the initial values,
    // which is why they are taken after this call and not before.
    InitShellState(shellState, environment);
    TakeStartOptions(shellState, startOptions);
    shellState.hasArgument = !line.operands.empty();
    // The test is needed because front() on an empty list is undefined; without a file, argument
    // keeps what it had and hasArgument tells that it does not count.
    if (shellState.hasArgument) shellState.argument = line.operands.front();
    MainMenu(console, shellState);
    ConsoleClose(console);
    // What happens inside the menu does not reach the exit status: a session that got as far as
    // the menu ends with EXIT_OK.
    return EXIT_OK;
}

// Reads the command line once and hands it whole to the command it names.
int RunCommand(int argc, char** argv) {
    CommandLine line;
    // The status is held back rather than acted on at once, because the handling of closed pipes
    // depends on line.command and has to be in place for a failing batch command too. The fields
    // of line are used even after a failure.
    const int status = ReadCommandLine(argc, argv, line);
    // Standard output closed early (qz --version | true) is a failure of
    // the command, said and ended with status 1 as every other failure to
    // write it, not the end by SIGPIPE.
    if (line.command != Command::INTERACTIVE) HostClosedPipesFailWrites();
    if (status != EXIT_OK) {
        // The whole usage text is shown only for an unknown option given without a batch command,
        // as in "qz --foo"; other failures return their status alone. It goes to stderr, so
        // standard output stays empty.
        if (line.command == Command::INTERACTIVE && line.unknownOption) Print(stderr, USAGE_TEXT);
        return status;
    }
    switch (line.command) {
        // Written and flushed at once, so that a failure is told with its
        // reason: the text is longer than the stream's buffer, whose own
        // flush on the way would lose it.
        case Command::HELP: return WriteStandardOutput(USAGE_TEXT) ? EXIT_OK : EXIT_FAILED;
        // The version and its line end are joined first, so that one call writes both and one
        // result covers them.
        case Command::VERSION: return WriteStandardOutput(std::string(VERSION_TEXT) + "\n") ? EXIT_OK : EXIT_FAILED;
        // These seven share one entry and are told apart by the command carried in line. The
        // environment is read only here and for the interactive run, so --help and --version do
        // without it.
        case Command::CSV:
        case Command::LIST:
        case Command::PLOT:
        case Command::BAND:
        case Command::TOUCHSTONE:
        case Command::FROM_SPICE:
        case Command::TO_SPICE: return RunSweepCommand(line, ReadProgramEnvironment());
        // Leaves the switch for the interactive run below. There is no default case, so a compiler
        // that warns about unhandled enumerators can point out a new command missing here.
        case Command::INTERACTIVE: break;
    }
    return RunInteractive(line, ReadProgramEnvironment());
}

}  // namespace

int main(int argc, char** argv) {
    // Every return of RunCommand comes through here, so its status is not final until the last of
    // the output has been dealt with.
    const int status = RunCommand(argc, argv);
    // What is still buffered goes out now, while a failure can be told: a
    // full disc or a closed pipe must not end the program with status 0.
    return FinishStandardOutput(status);
}

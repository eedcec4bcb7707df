// The help pages' texts, one table a page, each row with its screen row and
// colour.  Rows that a page does not list stay blank.  The texts are code
// page 437: "\xF1" is the plus-minus sign, split off from the digits after
// it so that the hexadecimal escape takes no more than its two digits.
// Trailing blanks are part of the texts, as the screen showed them.
#include "help/help_texts.h"

#include <array>

#include "help/help_pages.h"

namespace {

// The colour belongs to a whole row: DrawHelpPage sets it once before it writes the row's text, so
// a single word cannot be picked out in yellow within a white row. After the last row it sets
// white again, so a page that ends in a yellow row, as the plot page does, leaves no yellow
// behind.
constexpr uint8_t W = 15;  // white, the running text
constexpr uint8_t Y = 14;  // yellow, formats, keys and examples

// Like the other tables, it keeps to rows 3 to 23, clear of the title on row 1 and the footer on
// row 25. The length is deduced from the entries, so each is written out as HelpRow{...} and no
// count needs changing. Row 16 is in pieces because "\xF11E" would be read as one four-digit
// escape; joined, they fill 79 columns. Rows 8 to 10 line up column by column and are edited
// together. Row 22 follows from row 21: with L1 = L2 = L and M = -L, an arm is L - (-L) = 2L.
constexpr std::array PASSIVE_ROWS{
    HelpRow{3, W, "This program Analyses Circuits with Resistors, Capacitors & Inductors, as well "},
    HelpRow{4, W, "as Active components modelled as Voltage controlled Voltage or Current sources."},
    HelpRow{5, W, "Circuit nodes (32 Max.) must be numbered consecutively from 1, Earth 0 or last."},
    HelpRow{6, W, "Then each component must be entered using either the built in Editor or another"},
    HelpRow{7, W, "with Passive components in the following format:"},
    HelpRow{8, Y, " 1          R1         1      2       1M          R         1K        10       "},
    HelpRow{9, Y, " Optional ] Component  First  Second  Component [ Optional  Parameter Optional "},
    HelpRow{10, Y, " Line No. ] Type/Ref.  Node   Node    Value     [ Parameter Value     Tolerance"},
    HelpRow{12, W, "Parameters may be separated by Spaces, Tabs or One Comma, in any combination.  "},
    HelpRow{13, W, "Passive Component Types are R, L, C.   Optional Tolerance: % for Monte Carlo.  "},
    HelpRow{14, W, "Optional Parameter/Value = Series/Parallel R for L/C also Ignored at present.  "},
    HelpRow{15, W, "Comments may be added in place of, or at the end of a line, pre-fixed by \"'\". "},
    HelpRow{16, Y,
            "Component Values (\xF1"
            "1E-18 to \xF1"
            "1E18) may include standard suffixes as follows:   "},
    HelpRow{17, Y, "  f/F=1E-15, p/P=1E-12, n/N=1E-9, u/U=1E-6, m=1E-3,"},
    HelpRow{18, Y, "                                            k/K=1E3, M=1E6, g/G=1E9, t/T=1E12  "},
    HelpRow{19, W, "Units (Ohms, Henries & Farads) must not be used, unless prefixed by the above. "},
    HelpRow{20, W, "Mutually coupled inductors with one end common may be modelled as a T network, "},
    HelpRow{21, W, "where the arm inductors have values L1-M, L2-M and centre inductor value is M. "},
    HelpRow{22, W, "A 1:1 100% coupled inverting transformer has L1=L2=L,M=-L. Arms 2L, Centre -L. "},
    HelpRow{23, W, "Floating inputs can be modelled using a Voltage or Current source (Next Page). "},
};

// Rows 8 to 10 and 12 to 14 describe the two lines of one component: the first names the input
// nodes and the gain, the second the output nodes and the resistance. For the transistor rules, a
// collector current of 1 mA gives a gain of 40 mA/V, entered as 0.04 or 40m because row 18 asks
// for A/V; with an hfe of 100 the input impedance of row 23 is 25 * 100 / 1 = 2500 ohms. The
// factors 40 and 25 belong together (1000 / 25 = 40), so neither changes alone.
constexpr std::array ACTIVE_ROWS{
    HelpRow{3, W, "Active component entry requires two lines of data. The first line specifies the"},
    HelpRow{4, W, "type of model as either the Voltage or Current source, both voltage controlled."},
    HelpRow{5, W, "The second line must be the normal passive definition of the output resistance."},
    HelpRow{6, W, "For Voltage sources the resistance is effectively in series with the output but"},
    HelpRow{7, W, "for Current sources it is effectively in parallel:"},
    HelpRow{8, Y, " 1          V1         1      2       1000        10       "},
    HelpRow{9, Y, " Optional ] Amplifier  Input  Input   Amplifier [ Optional "},
    HelpRow{10, Y, " Line No. ] Type/Ref.  +Node  -Node   Gain      [ Gain Tolerance"},
    HelpRow{12, Y, " 2          Rout       3      4       10          10       "},
    HelpRow{13, Y, " Optional ] Resistor   Output Output  Output    [ Optional "},
    HelpRow{14, Y, " Line No. ] Reference  +Node  -Node   Impedance [ Res. Tolerance"},
    HelpRow{16, W, "Active Component Types are V or I.      Optional Tolerance: % for Monte Carlo. "},
    HelpRow{17, W, "For Voltage sources such as Operational Amplifiers the Gain must be put in V/V,"},
    HelpRow{18, W, "but for Current sources such as Transconductance Amplifiers it is given in A/V."},
    HelpRow{20, W, "Transistors and FETs should be treated as Current sources. Both invert so have "},
    HelpRow{21, W, "Collector or Drain as Output -Node, and Output +Node connected to Input -Node. "},
    HelpRow{22, W, "Transistor gain=40mA/V * Collector current in mA. FET gains are quoted in mA/V."},
    HelpRow{23, W, "Transistors need an extra line for input impedance=25*hfe/Collector current mA."},
};

// Rows 18, 21 and 22 worked through: a cable of 6.6 m with a velocity factor of 0.66 is entered as
// 10, and delays by 10 / 3E8 = 33.3 ns. At 7.5 MHz the wavelength is 3E8 / 7.5E6 = 40 m, so those
// 10 m are a quarter wave, and as an Open Stub they act as a short there. The limits of 32 nodes
// and 16 lines are plain words in the text, tied to no constant; the node limit stands on row 5 of
// PASSIVE_ROWS as well, so a change to it is made by hand in both.
constexpr std::array LINES_ROWS{
    HelpRow{3, W, "Transmission Line entry requires two lines of data.   The first line specifies "},
    HelpRow{4, W, "the Input Centre and Shield nodes of the line & its Effective Length in Metres."},
    HelpRow{5, W, "The second line specifies the Output Centre and Shield nodes and the Impedance."},
    HelpRow{6, W, "Open or Short circuit Stubs require the same data but Output nodes are ignored."},
    HelpRow{8, Y, " 1          T1         1      2       10          10       "},
    HelpRow{9, Y, " Optional ] Line       Input  Input   Effective [ Optional "},
    HelpRow{10, Y, " Line No. ] Type/Ref.  Centre Shield  Length(M) [ Len. Tolerance"},
    HelpRow{12, Y, " 2          T1         3      4       50          10       "},
    HelpRow{13, Y, " Optional ] Line       Output Output  Line      [ Optional "},
    HelpRow{14, Y, " Line No. ] Type/Ref.  Centre Shield  Impedance [ Imp. Tolerance"},
    HelpRow{16, W, "T = Transmission Line. S = Shorted, O = Open Stub.  Tolerance: % (Monte Carlo)."},
    HelpRow{17, W, "Although Stub Output Nodes are ignored they must still be in the range of 0-32."},
    HelpRow{18, W, "Effective Length (in Metres) equals Physical Length divided by Velocity Factor."},
    HelpRow{20, Y, "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -"},
    HelpRow{21, W, "Lines and Stubs are lossless: each delays by its Effective Length / 3E8 m/s."},
    HelpRow{22, W, "Up to 16 Lines and Stubs may be used in one circuit. A quarter wave Open Stub"},
    HelpRow{23, W, "acts as a Short circuit at that frequency, and a Shorted Stub as an Open one."},
};

// The yellow rows, 8 to 10 and 14 to 18, each describe keys; the white ones are running text. The
// limit of 100 lines and 79 characters on row 5 is repeated on row 8 of LOADING_ROWS, and both
// have to be changed together. A quotation mark is written with a backslash, two characters in the
// source but one cell on the screen, so the width of a row cannot be judged by the length of its
// source line.
constexpr std::array EDITOR_ROWS{
    HelpRow{3, W, "The Editor provided is a simple text editor which can be used on any text files"},
    HelpRow{4, W, "such as CONFIG.SYS and AUTOEXEC.BAT, as well as the circuit files needed here. "},
    HelpRow{5, W, "The only restrictions are the maximum of 100 lines and 79 characters per line. "},
    HelpRow{7, W, "Most normal cursor movement commands are implemented, including:"},
    HelpRow{8, Y, "\"Home\" and \"End\" move the cursor to the start and end of the line respectively."},
    HelpRow{9, Y, "CONTROL + \"Home\" and \"End\" move the cursor to the top and bottom of the screen."},
    HelpRow{10, Y, "\"PgUp\" and \"PgDn\" act as expected. With CONTROL they move to start/end of file."},
    HelpRow{12, W, "The action of the editing commands depends on the insert mode which is toggled "},
    HelpRow{13, W, "by pressing the \"Insert\" key, and indicated by a block rather than line cursor."},
    HelpRow{14, Y, "\"Tab\" moves over the text or inserts spaces to the next position (8 columns).  "},
    HelpRow{15, Y, "\"Del\" deletes the character at the cursor and moves the rest of the line left. "},
    HelpRow{16, Y, "\"Back\" deletes the character to the left of the cursor but otherwise as above. "},
    HelpRow{17, Y, "\"Return\" inserts a carriage return or just moves cursor to start of next line. "},
    HelpRow{18, Y, "CONTROL+Y deletes the whole line containing the cursor, moving lines below up. "},
    HelpRow{20, W, "Pressing \"Escape\" ends an editing session but the cursor position is remembered"},
    HelpRow{21, W, "as an aid to rapid optimisation of a circuit design. The only exception to this"},
    HelpRow{22, W, "is if an error is found when attempting to analyse a circuit, in which case the"},
    HelpRow{23, W, "cursor is left at the erroneous parameter as an indication for your correction."},
};

// Rows 18 to 23 stand word for word in LOADING_ROWS too, and row 8 is its row 10, so an edit here
// belongs there as well. Row 11 quotes the question that AskReplace writes, and rows 14 and 16
// tell what its answers do: after "Y" ChooseOutputName returns with `replacing` set, after "N" it
// draws the prompt row again and goes on editing. Rows 5 and 6 give the rule
// AppendDefaultExtension follows: with ".CKT", "AMP" becomes "AMP.CKT", while "AMP.TXT" already
// has a "." and stays.
constexpr std::array SAVING_ROWS{
    HelpRow{3, W, "Circuit files are normally saved with the file extension \".CKT\", as only files "},
    HelpRow{4, W, "with this extension are listed in the directory list of the \"File Load\" option."},
    HelpRow{5, W, "If a filename with no extension is entered then \".CKT\" is added automatically, "},
    HelpRow{6, W, "however filenames with any other extension can be used if entered explicitly.  "},
    HelpRow{8, W, "The \"Insert\" key may be used to toggle between the insert and overwrite modes. "},
    HelpRow{10, Y, "By default the current filename will be offered, however if this or any new    "},
    HelpRow{11, Y, "filename entered already exists then the message \"Replace Y/N\" is displayed.   "},
    HelpRow{12, Y, "This arrangement allows the user to avoid overwriting a wanted current file:   "},
    HelpRow{14, Y, "Pressing the \"Y\" key will cause the file to be overwritten."},
    HelpRow{16, Y, "Pressing the \"N\" key will allow re-entry of the filename.  "},
    HelpRow{18, W, "Future versions of this program may allow directory changes within the program."},
    HelpRow{19, W, "Since the current version does not, it is necessary to operate from a directory"},
    HelpRow{20, W, "containing the files to be analysed, or one you intend to use for this purpose."},
    HelpRow{22, W, "QZ.EXE must be in the same directory or in one specified by the \"PATH\" command."},
    HelpRow{23, W, "(This may be put in your AUTOEXEC.BAT file. See the MS-DOS Manual for details.)"},
};

// Rows 4 to 8 are two sides of one rule: a name without an extension is given ".CKT", so "AMP" and
// "AMP.CKT" mean the same file, while any other text file needs its extension typed. The gaps
// between the paragraphs are simply row numbers left out, here 6, 9, 11, 14, 17 and 21. A line put
// in between therefore means renumbering the rows below it by hand, with the last still no further
// down than 23.
constexpr std::array LOADING_ROWS{
    HelpRow{3, W, "All filenames in the current directory with the \".CKT\" extension are displayed."},
    HelpRow{4, W, "Any of these may be entered with or without the extension, since this is added "},
    HelpRow{5, W, "to the filename automatically if no extension is specified."},
    HelpRow{7, W, "Alternatively any other text file in the current directory may be loaded simply"},
    HelpRow{8, W, "by entering a full filename. (Remember 100 line / 79 characters per line limit)"},
    HelpRow{10, W, "The \"Insert\" key may be used to toggle between the insert and overwrite modes. "},
    HelpRow{12, Y, "If the name of an existing file is entered as a parameter, on the command line,"},
    HelpRow{13, Y, "when the Circuit Analysis program \"QZ\" is first run, then this will be loaded. "},
    HelpRow{15, Y, "If the program is run under Windows and the file extension .CKT is associated  "},
    HelpRow{16, Y, "with QZ.EXE then clicking on a .CKT file will run the program & load the file. "},
    HelpRow{18, W, "Future versions of this program may allow directory changes within the program."},
    HelpRow{19, W, "Since the current version does not, it is necessary to operate from a directory"},
    HelpRow{20, W, "containing the files to be analysed, or one you intend to use for this purpose."},
    HelpRow{22, W, "QZ.EXE must be in the same directory or in one specified by the \"PATH\" command."},
    HelpRow{23, W, "(This may be put in your AUTOEXEC.BAT file. See the MS-DOS Manual for details.)"},
};

// Rows 5 and 6 by example: with nodes 1 to 5 and Ground 0 the output defaults to node 5; with
// Ground at node 5 it defaults to node 4, and the input is node 1 both times. Rows 17 and 18
// repeat the suffix list of PASSIVE_ROWS, so a new suffix goes into both tables; only "m" and "M"
// differ by case, 1E-3 against 1E6. Row 22 is a short list of plot keys that PLOT_ROWS explains in
// full; it leaves out G, Space, D, N, M, T and S.
constexpr std::array PARAMETERS_ROWS{
    HelpRow{3, W, "Certain natural Default Values are offered:"},
    HelpRow{5, W, "The Input Node defaults to the First Non-Ground Node and is thus always Node 1."},
    HelpRow{6, W, "The Output Node is the Last Node if Ground=0, Next to Last Node if Ground=Last."},
    HelpRow{7, W, "Logical numbering of a circuit will make these defaults correct in most cases. "},
    HelpRow{9, Y, "The Up and Down cursor keys operate as expected, except during parameter entry."},
    HelpRow{10, Y, "\"Home\" moves the cursor to the top of the screen to the \"Accept/Escape\" block. "},
    HelpRow{11, Y, "\"End\" moves the cursor to the bottom of the screen to the \"Data Points\" block. "},
    HelpRow{13, W, "During Analysis Parameter Entry the \"Escape\" key allows editing to be aborted  "},
    HelpRow{14, W, "and original values replaced. The \"Enter\" key is used to confirm a parameter.  "},
    HelpRow{15, W, "Once entry of a parameter has started no other control or editing keys operate."},
    HelpRow{16, Y, "Parameter Values may be entered using normal suffixes as follows:"},
    HelpRow{17, Y, "  f/F=1E-15, p/P=1E-12, n/N=1E-9, u/U=1E-6, m=1E-3,"},
    HelpRow{18, Y, "                                            k/K=1E3, M=1E6, g/G=1E9, t/T=1E12  "},
    HelpRow{19, W, "Units (deciBels,Seconds & Hertz) must not be used unless prefixed by the above."},
    HelpRow{20, W, "On Analysis labelled options the \"Space\" bar is used to view the alternatives. "},
    HelpRow{21, W, "\"Return\" will confirm the new choice. \"Escape\" will leave the choice unchanged."},
    HelpRow{22, Y, "On the Plot: <- -> PgUp PgDn Home End Cursor, B Band, P Peak, K Keep, W Save"},
    HelpRow{23, W, "NOTE: The Editor \"Insert\" mode is not available on Analysis Parameter entry.   "},
};

// From row 6 on, a yellow row opens the entry of a key and a white one continues the entry above
// it, its text indented to column 11 beneath the first. Rows 6 to 23 are filled without a gap, so
// another key finds room only where an entry is shortened or merged. On row 20 "\xF1" needs no
// splitting, because the blank after it is no hexadecimal digit and ends the escape; a digit or a
// letter from A to F put there would be taken into it.
constexpr std::array PLOT_ROWS{
    HelpRow{3, W, "A finished plot stays on the screen until \"Escape\"; these keys measure on it,"},
    HelpRow{4, W, "and the row under the frequency scale reads out what they find."},
    HelpRow{6, Y, "<- ->     The cursor one sweep point left or right; the first key puts it on"},
    HelpRow{7, W, "          the middle point. \"Home\" and \"End\" put it on the first and last one."},
    HelpRow{8, Y, "PgUp PgDn The cursor ten points: PgUp up in frequency, PgDn down."},
    HelpRow{9, Y, "G         Go to a frequency typed on that row (with a suffix: 1.5k, 20M), which"},
    HelpRow{10, W, "          is computed there and marked @; <- -> go on from the nearest point."},
    HelpRow{11, Y, "Space     Mark where the cursor stands: the row then reads the cursor less the"},
    HelpRow{12, W, "          mark in Hz, dB, degrees, and the slope in dB/decade. Again: no mark."},
    HelpRow{13, Y, "B         The -3dB band about the peak: its edges marked, its width, centre, Q."},
    HelpRow{14, Y, "D         Another depth for the band (6 for -6dB, 0.5), then the band again."},
    HelpRow{15, Y, "P N       Cursor to the highest level; N the lowest, or the chart's best match."},
    HelpRow{16, Y, "K         Keep this plot as the reference later plots draw beneath their own;"},
    HelpRow{17, W, "          \"K\" again on the same plot drops it. The row adds d, the difference."},
    HelpRow{18, Y, "W         Save the picture as a PNG file; the name is asked on the text screen."},
    HelpRow{19, Y, "M         Tolerances: their Monte Carlo runs' envelope beneath the traces; the"},
    HelpRow{20, W, "          row adds \xF1 the level's deviation, B the edges'. \"M\" again: none."},
    HelpRow{21, Y, "T         Tune a value named on that row (Tab offers the names): Up Down step"},
    HelpRow{22, W, "          it through E24, PgUp PgDn by a decade; Enter keeps it, \"Escape\" not."},
    HelpRow{23, Y, "S         The Smith chart of the input against Z0 (--z0); S or \"Escape\": back."},
};

// The order here is the order of paging: the first entry is page 1. The size comes from
// HELP_PAGE_COUNT, which ShowHelp also uses to stop PgDn at the last page, so a new page needs
// both an entry here and a higher count; an entry too many does not compile. The tables are named
// here and so have to be defined above.
constexpr std::array<HelpPage, HELP_PAGE_COUNT> PAGES{
    HelpPage{"PASSIVE CIRCUIT GUIDE", PASSIVE_ROWS},
    HelpPage{"ACTIVE CIRCUIT GUIDE", ACTIVE_ROWS},
    HelpPage{"TRANSMISSION LINE GUIDE", LINES_ROWS},
    HelpPage{"EDITOR GUIDE", EDITOR_ROWS},
    HelpPage{"FILE SAVING GUIDE", SAVING_ROWS},
    HelpPage{"FILE LOADING GUIDE", LOADING_ROWS},
    HelpPage{"ANALYSIS PARAMETERS GUIDE", PARAMETERS_ROWS},
    HelpPage{"PLOT MEASURING GUIDE", PLOT_ROWS},
};

}  // namespace

// Pages count from 1 and the array from 0, so page 1 is entry 0 and page 8 is entry 7. The number
// is not checked here: the caller keeps it within 1 to HELP_PAGE_COUNT, as DrawHelpPage does
// before it calls. The reference is to a constant table that lasts as long as the program, so it
// can be kept and nothing has to be freed.
const HelpPage& HelpPageAt(int16_t page) { return PAGES[static_cast<std::size_t>(page - 1)]; }

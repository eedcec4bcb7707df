// Saving the plot's picture: the name asked for as the list-file dialog asks
// for its own (the directory's "*.PNG" files, ".PNG" appended to a name
// without ".", Replace Y/N for a file that exists), and the bytes written.
#pragma once

#include <string>
#include <string_view>

#include "files/name_field.h"
#include "platform/console/screen.h"
#include "ui/console_helpers.h"

constexpr std::string_view PICTURE_EXTENSION = ".PNG";
// The name of the picture of a circuit without one, as the rescue names its
// circuit QZ.CKT.save.
constexpr std::string_view UNNAMED_PICTURE = "QZ";

// The name offered for a circuit's picture: the circuit's, its directory
// kept and its file name cut before its first ".", then ".PNG"; QZ.PNG for
// a circuit without a name.
std::string ProposedPictureName(std::string_view circuitName);

// Done: the picture is in the file, name is its name.  GaveUp: the user
// gave up (or the directory could not be listed); nothing was written.  A
// file that cannot be created is said as the list file's ("Error Opening
// File: "), one that cannot be written as a save's ("File Save Failed: "),
// and the name is asked for again; a name that can be no picture's (a
// FIFO) is refused so before Replace Y/N is asked.  A replaced file is
// replaced whole, only once every byte is on the disc.
DialogOutcome SavePictureDialog(Console& console, std::string& name, std::string_view bytes);

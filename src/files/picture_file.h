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

// The name offered for a circuit's picture: cut before its first ".", then
// ".PNG"; an empty name gives just the extension.
std::string ProposedPictureName(std::string_view circuitName);

// Done: the picture is in the file, name is its name.  GaveUp: the user
// gave up (or the directory could not be listed); nothing was written.  A
// file that cannot be created is said as the list file's ("Error Opening
// File: "), one that cannot be written as a save's ("File Save Failed: "),
// and the name is asked for again.  A replaced file is replaced whole, only
// once every byte is on the disc.
DialogOutcome SavePictureDialog(Console& console, std::string& name, std::string_view bytes);

// The fixture of the fault tests on build/qz in tmux: the dialogs' steps
// they share, and qz run as an unprivileged user, since root reads and
// writes everything.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/qz_e2e.h"

namespace qz_e2e {

inline const std::string LOW_PASS_FILE = Joined(LOW_PASS, "\r\n");

class FaultTest : public QzTest {
protected:
    // The menu's letter and the dialog's name typed and confirmed.
    void SaveAs(const std::string& name) {
        Choose("s");
        WaitFor(1, 34, "DISC FILE SAVE");
        WaitFor(9, 9, "Please Enter File Name : ");
        Keys("-N 40 BSpace");  // a name kept from before is erased first
        WaitForCursor("33 8");
        Type(name);
        Keys("Enter");
    }

    // The save over the file under `name`, answered with Y, refused with
    // `message`; Escape clears it and leaves the dialog.
    void ReplaceRefused(const std::string& name, std::string_view message) {
        SaveAs(name);
        WaitForAnywhere("Replace Y/N :");
        Keys("y");
        WaitForMessage(message);
        EscapeUntilGone("File Save Failed");
    }

    void LoadByDialog(const std::string& name) {
        Choose("l");
        WaitFor(1, 34, "DISC FILE LOAD");
        WaitFor(9, 9, "Please Enter File Name : ");
        WaitForCursor("33 8");
        Type(name);
        Keys("Enter");
    }

    // Escape from the dialog; the menu with this name after "FILE: ", and
    // the circuit in the editor.
    void ExpectKept(const std::string& fileName, const std::vector<std::string>& lines) {
        WaitForMenu();
        WaitFor(11, 29, "FILE: " + fileName + "  ");
        Choose("e");
        ExpectEditorShows(lines);
        Keys("Escape");
        WaitForMenu();
    }

    // The unprivileged user owns the scratch directory and runs a copy of
    // qz there, once the files are in place.
    void StartAsUser(const std::string& arguments) {
        user = UnprivilegedUser();
        if (geteuid() == 0 && user.empty()) {
            GTEST_SKIP() << "no unprivileged user to run qz as";
        }
        std::filesystem::copy_file(QZ, Path("qz-bin"));
        if (!user.empty()) {
            ASSERT_EQ(Shell("chown -R " + user + " " + ShellQuote(directory)), 0);
        }
        StartCommand(AsUser(user, "exec ./qz-bin" + arguments));
    }

    std::string user;
};

}  // namespace qz_e2e

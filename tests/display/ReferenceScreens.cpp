// SPDX-License-Identifier: GPL-2.0-or-later
// What the magazine composes, for the real-display tests to hold the real screen against: runs
// the magazine of a folder on the headless backend, plays the input read from stdin and saves
// the screen where asked.
//
//   qw_display_reference FOLDER [--no-sound] < commands
//
// Commands, one a line: "move X Y", "click X Y" (left button), "down B" and "up B" (press or
// release button B where the pointer is: 1 left, 2 middle, 3 right, as X numbers them), "key VK"
// (press and release, Windows virtual-key code), "wheel N" (N notches, negative towards the
// reader), "advance MS" (the virtual clock), "save
// FILE.png" (the screen as presented), "box" (prints "box LEFT TOP WIDTH HEIGHT" of the
// innermost open modal window, followed by its text when it is a message box, or "box none").
// Exits 0 once the input ends and the magazine has closed.
#include "app/Form1.h"
#include "app/Program.h"
#include "support/Session.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

using namespace qw;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qw_display_reference FOLDER [--no-sound] < commands\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    bool sound = !(argc > 2 && std::string(argv[2]) == "--no-sound");

    // The real program's screen once it runs: 1024x768, whatever the desktop was.
    testing::Session session({1024, 768, 60});
    HeadlessPlatform& hp = session.hp;
    hp.SetAudioAvailable(sound);
    SetProgramFolder(folder);
    SetStartupSeed(1);
    hp.Start([&hp] { return RunMagazine(hp); });

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        int a = 0, b = 0;
        if (verb == "move" && in >> a >> b) {
            hp.MoveMouse(a, b);
        } else if (verb == "click" && in >> a >> b) {
            hp.Click(a, b);
        } else if ((verb == "down" || verb == "up") && in >> a && a >= 1 && a <= 3) {
            const MouseButton button[] = {MouseButton::Left, MouseButton::Middle,
                                          MouseButton::Right};
            if (verb == "down")
                hp.Press(button[a - 1]);
            else
                hp.Release(button[a - 1]);
        } else if (verb == "key" && in >> a) {
            hp.KeyDown(a);
            hp.KeyUp(a);
        } else if (verb == "wheel" && in >> a) {
            hp.Wheel(a);
        } else if (verb == "advance" && in >> a) {
            hp.Advance(uint32_t(a));
        } else if (verb == "save") {
            std::string path;
            in >> path;
            if (!hp.SavePng(path)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        } else if (verb == "box") {
            // Read while the program is idle, as the headless tests do.
            if (Application && !Application->ModalStack().empty()) {
                Rect r = Application->ModalStack().back()->ScreenRect();
                std::printf("box %d %d %d %d %s\n", r.left, r.top, r.Width(), r.Height(),
                            session.TopDialogText().c_str());
            } else {
                std::printf("box none\n");
            }
            std::fflush(stdout);
        } else if (!verb.empty()) {
            std::fprintf(stderr, "unknown command: %s\n", line.c_str());
            return 2;
        }
    }
    hp.Join(true);
    return 0;
}

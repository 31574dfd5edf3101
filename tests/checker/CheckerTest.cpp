// SPDX-License-Identifier: GPL-2.0-or-later
// The magazine checker over magazines whose every file's fate is known: the sample, a hand-made
// one with one fault of each kind, the hostile one, and a freshly made --new one.
#include "checker/Findings.h"
#include "checker/MagazineCheck.h"
#include "checker/NewMagazine.h"
#include "support/Files.h"
#include "support/HostileMagazine.h"
#include "support/ModuleFiles.h"
#include "support/TestSystem.h"
#include "system/Exception.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qw::testing {
namespace {

using checker::Finding;
using checker::Level;

// Runs the magazine checker both in-process, collecting its findings through a callback, and as a
// child program whose exit status and output are examined. The tests build a magazine in a
// temporary folder or use the sample, then look findings up by path and kind, so extra findings of
// other kinds on the same path do not disturb a lookup. Expected messages are searched for
// together with their surrounding quotes, which ties the match to the whole quoted message rather
// than a part of it.
const std::string kBin = std::string(QW_BINARY_DIR) + "/bin/";

std::vector<Finding> Check(const std::string& folder) {
    std::vector<Finding> findings;
    checker::CheckCallbacks callbacks;
    // The callback holds a reference to the local vector, so findings must be reported before
    // CheckMagazine returns.
    callbacks.report = [&](const Finding& f) { findings.push_back(f); };
    checker::CheckMagazine(folder, callbacks);
    return findings;
}

std::vector<Finding> AtLevel(const std::vector<Finding>& findings, Level level) {
    std::vector<Finding> out;
    for (const Finding& f : findings)
        if (f.level == level)
            out.push_back(f);
    return out;
}

// The findings on one path, by kind.
std::map<std::string, Finding> On(const std::vector<Finding>& findings, const std::string& path) {
    std::map<std::string, Finding> out;
    for (const Finding& f : findings)
        if (f.path == path)
            out[f.kind] = f;
    return out;
}

std::string Dump(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& f : findings)
        text += checker::FormatText(f) + "\n";
    return text;
}

// Runs the checker program (in the folder `in`, when given); gives its exit status and what it
// wrote to stdout.
std::pair<int, std::string> RunChecker(const std::string& arguments, const std::string& in = "") {
    std::string out;
    const std::string cd =
        in.empty() ? "" : (kOnWindows ? "cd /d " : "cd ") + ShellPath(in) + " && ";
    const std::string program =
        ShellPath(kBin + (kOnWindows ? "quartzwell-check.exe" : "quartzwell-check"));
    const int status = RunShell(cd + program + " " + arguments + DropStderr(), &out);
    return {status, out};
}

// The separator the checker's messages end the magazine's folder with, as the program would.
const char* const kSeparator = kOnWindows ? "\\" : "/";

TEST(CheckerSample, FindsTheBrokenPictureWithItsMessageAndNothingElseToMend) {
    // The sample is optional in a build, so its absence skips this test instead of failing it.
    if (!std::filesystem::exists(kBin + "MAG"))
        GTEST_SKIP() << "no sample magazine in " << kBin;
    const std::vector<Finding> findings = Check(kBin);
    const std::vector<Finding> problems = AtLevel(findings, Level::Problem);
    // An assertion rather than an expectation, because the next lines index the first problem and
    // would read past the end of an empty list.
    ASSERT_EQ(problems.size(), 1u) << Dump(findings);
    EXPECT_EQ(problems[0].path, "MAG/HIRES/Fractals/broken.jpg");
    EXPECT_EQ(problems[0].kind, "message");
    EXPECT_NE(problems[0].text.find("\"JPEG error #120.\""), std::string::npos) << problems[0].text;

    // Every track plays under the title line the sample's generator wrote.
    const auto lanterns = On(findings, "MAG/MUSIC/Chiptune/lanterns.mod");
    // Stops here if the track has no such finding; at() below would otherwise throw and hide the
    // dump.
    ASSERT_EQ(lanterns.count("plays"), 1u) << Dump(findings);
    EXPECT_NE(lanterns.at("plays").text.find("\"Chiptune - Eight Lanterns\""), std::string::npos);
    const auto skyline = On(findings, "MAG/MUSIC/tracked/Skyline.mp3");
    ASSERT_EQ(skyline.count("plays"), 1u) << Dump(findings);
    EXPECT_NE(skyline.at("plays").text.find("as an MP3"), std::string::npos);
    // The deliberately wide page and the note are told, as notes.
    EXPECT_EQ(On(findings, "MAG/ASCII/Gothic/moon.png").count("page-cut"), 1u) << Dump(findings);
    EXPECT_EQ(On(findings, "MAG/ASCII/Gothic/readme.txt").count("not-a-page"), 1u);
    EXPECT_EQ(On(findings, "MAG/ASCII/logos/logo.png").count("page"), 1u) << "shows whole";
}

// One magazine with one fault of each kind the menu, the list and the viewers have.
TEST(CheckerFaults, EachFaultIsFoundOnItsOwnPath) {
    TempDir dir;
    const std::string module = MakeModule("Tune", 1500);
    WritePng(dir.Path() + "quartzwell.png",
             MakeRaster(700, 600, [](int, int) { return 0xFF202020u; }));
    dir.Write("MAG/MUSIC/Good/tune.mod", module);
    dir.Write("MAG/MUSIC/Good/notes.txt", "not music");
    dir.Write("MAG/MUSIC/Good/.hidden.mod", module);
    dir.Write("MAG/MUSIC/Good/deeper/inner.mod", module);
    dir.Write("MAG/MUSIC/loose.mod", module);
    // Windows holds no control characters in names, nor two names apart only in case; it
    // has a hidden mark instead.
    const std::string chipTune =
        kOnWindows ? "MAG/MUSIC/Chip 2/tune.mod" : "MAG/MUSIC/Chip 2/tab\there.mod";
    dir.Write(chipTune, module);
    const std::string marked = dir.Write("MAG/MUSIC/Good/marked.mod", module);
    const bool markedHidden = MarkHidden(marked);
    dir.Write("MAG/MUSIC/" + std::string(45, 'w') + "/" + std::string(60, 'n') + ".mod", module);
    dir.MakeDir("MAG/ASCII/Empty");
    dir.MakeDir("MAG/MUSIC/Quiet");
    // The widest page that shows whole in the 681-pixel viewing area, and one pixel more.
    for (int width : {672, 673})
        WritePng(dir.MakeDir("MAG/ASCII/Wide") + "/w" + std::to_string(width) + ".png",
                 MakeRaster(width, 30, [](int, int) { return 0xFFC0C0C0u; }));
    // Twenty categories: the menu has room for sixteen rows of names this long.
    for (char c = 'a'; c < 'a' + 20; ++c)
        WritePng(dir.MakeDir("MAG/HIRES/" + std::string(6, c)) + "/p.png",
                 MakeRaster(20, 20, [](int, int) { return 0xFF808080u; }));
    dir.Write("MAG/HIRES/Chip/x.png", "");
    if (!kOnWindows)
        dir.MakeDir("MAG/HIRES/chip");

    const std::vector<Finding> findings = Check(dir.Path());
    struct Case {
        std::string path;
        std::string kind;
        Level level;
    };
    std::vector<Case> cases = {
        {"quartzwell.png", "page-cut", Level::Note},
        {"MAG/MUSIC/Good/tune.mod", "plays", Level::Ok},
        {"MAG/MUSIC/Good/notes.txt", "passed-over", Level::Problem},
        {"MAG/MUSIC/Good/.hidden.mod", "hidden", Level::Note},
        {"MAG/MUSIC/Good/deeper", "nested-folder", Level::Note},
        {"MAG/MUSIC/loose.mod", "loose-file", Level::Note},
        {"MAG/MUSIC/Chip 2", "menu-letters", Level::Problem},
        {chipTune, "plays", Level::Ok},
        {"MAG/MUSIC/Good/marked.mod", markedHidden ? "hidden" : "plays",
         markedHidden ? Level::Note : Level::Ok},
        {"MAG/MUSIC/" + std::string(45, 'w'), "menu-cut", Level::Problem},
        {"MAG/MUSIC/" + std::string(45, 'w') + "/" + std::string(60, 'n') + ".mod", "name-cut",
         Level::Problem},
        {"MAG/ASCII/Empty", "empty", Level::Problem},
        {"MAG/MUSIC/Quiet", "empty", Level::Problem},
        {"MAG/ASCII/Wide/w672.png", "page", Level::Ok},
        {"MAG/ASCII/Wide/w673.png", "page-cut", Level::Note},
        {"MAG/HIRES/pppppp", "menu-unreachable", Level::Problem},
        {"MAG/HIRES/pppppp/p.png", "picture", Level::Ok},
        {"MAG/HIRES/Chip/x.png", "message", Level::Problem},
    };
    if (!kOnWindows) {
        cases.push_back({chipTune, "control-characters", Level::Problem});
        cases.push_back({"MAG/HIRES/chip", "case-twin", Level::Problem});
    }
    EXPECT_EQ(markedHidden, kOnWindows) << "only Windows has a hidden mark";
    for (const Case& c : cases) {
        const auto on = On(findings, c.path);
        ASSERT_EQ(on.count(c.kind), 1u) << c.path << " " << c.kind << "\n" << Dump(findings);
        EXPECT_EQ(on.at(c.kind).level, c.level) << c.path << " " << c.kind;
    }
    // The sixteenth row (p: the categories "aaaaaa" to "pppppp" are rows 1 to 16) opens, the
    // seventeenth does not.
    EXPECT_EQ(On(findings, "MAG/HIRES/oooooo").count("menu-unreachable"), 0u) << Dump(findings);
    EXPECT_EQ(On(findings, "MAG/HIRES/qqqqqq").count("menu-unreachable"), 1u);
    // An empty list's press reads the missing first name only on its one blank, and the box
    // shows the message as the failure convention writes it: no full stop after ")".
    for (const char* empty : {"MAG/ASCII/Empty", "MAG/MUSIC/Quiet"}) {
        const std::string text = On(findings, empty).at("empty").text;
        EXPECT_NE(text.find("first 3 pixel columns"), std::string::npos) << text;
        EXPECT_NE(text.find("\"List index out of bounds (0)\""), std::string::npos) << text;
    }
    EXPECT_NE(On(findings, "MAG/HIRES/Chip/x.png")
                  .at("message")
                  .text.find("\"PNG image is not valid: bad signature.\""),
              std::string::npos);
    EXPECT_NE(On(findings, chipTune).at("plays").text.find("\"Chip 2 - Tune\""), std::string::npos);
}

TEST(CheckerHostile, EveryFileGetsItsFateAndEveryMessageIsTheProgramsOwn) {
    if (kOnWindows)
        GTEST_SKIP() << "the hostile magazine's names (control characters, back slashes, bytes "
                        "that are no UTF-8) and its links and pipes are Linux's: a Windows "
                        "folder cannot hold them";
    TempDir dir;
    HostileOptions options;
    options.manyFiles = 200;
    const HostileMagazine magazine = WriteHostileMagazine(dir, options);
    const std::vector<Finding> findings = Check(dir.Path());
    for (const auto& [section, files] : magazine.expected) {
        for (const auto& [name, message] : files) {
            const auto on = On(findings, "MAG/" + section + "/Broken/" + name);
            if (section == "MUSIC") {
                EXPECT_EQ(on.count("plays") + on.count("passed-over"), 1u) << name;
                continue;
            }
            if (name == "notes.txt") {
                EXPECT_EQ(on.count("not-a-page"), 1u);
                continue;
            }
            // The checker lists the folder and opens the file at once: nothing vanishes between.
            const bool vanishes = name.rfind("vanish", 0) == 0;
            if (message == kMayFail || vanishes)
                continue;
            if (message.empty()) {
                EXPECT_EQ(on.count("message"), 0u) << section << "/" << name << "\n"
                                                   << on.begin()->second.text;
                EXPECT_EQ(on.count("page") + on.count("page-cut") + on.count("picture") +
                              on.count("picture-box-cut") + on.count("picture-cut"),
                          1u)
                    << section << "/" << name;
            } else {
                ASSERT_EQ(on.count("message"), 1u) << section << "/" << name;
                if (message != kAnyFailure) {
                    EXPECT_NE(on.at("message").text.find("\"" + message + "\""), std::string::npos)
                        << on.at("message").text << " vs " << message;
                }
            }
        }
    }
    EXPECT_EQ(On(findings, "MAG/MUSIC/Good/a-tune.mod").count("plays"), 1u);
    EXPECT_EQ(On(findings, "MAG/MUSIC/Broken/noise.xm").count("passed-over"), 1u);
    EXPECT_EQ(On(findings, "MAG/MUSIC/odd\tcat\negory").count("menu-letters"), 1u);
    EXPECT_EQ(On(findings, "MAG/MUSIC/" + std::string(255, 'c')).count("menu-cut"), 1u);
    EXPECT_EQ(On(findings, "MAG/HIRES/Empty").count("empty"), 1u);
}

TEST(CheckerNew, AFreshMagazineHasNothingToMendAndStartsWithItsOwnExamples) {
    TempDir dir;
    const std::string folder = dir.Path() + "mine";
    const std::string name = kOnWindows ? "quartzwell.exe" : "quartzwell";
    const std::string program = kBin + name;
    ASSERT_TRUE(std::filesystem::exists(program));
    checker::MakeNewMagazine(folder, checker::ProgramFiles(kBin, checker::ProgramUse::Maker));
    EXPECT_EQ(std::filesystem::file_size(folder + "/" + name), std::filesystem::file_size(program));
    EXPECT_TRUE(std::filesystem::exists(folder + "/README.txt"));

    const std::vector<Finding> findings = Check(folder);
    EXPECT_EQ(AtLevel(findings, Level::Ok).size(), findings.size()) << Dump(findings);
    const auto tune = On(findings, "MAG/MUSIC/Example/starter.mod");
    ASSERT_EQ(tune.count("plays"), 1u) << Dump(findings);
    EXPECT_NE(tune.at("plays").text.find("\"Example - Starter tune\""), std::string::npos);
    EXPECT_EQ(On(findings, "quartzwell.png").count("page"), 1u);
    EXPECT_EQ(On(findings, "MAG/ASCII/Example/welcome.png").count("page"), 1u);
    EXPECT_EQ(On(findings, "MAG/HIRES/Example/about.png").count("picture"), 1u);

    // A folder with something in it is not laid over.
    EXPECT_THROW(
        checker::MakeNewMagazine(folder, checker::ProgramFiles(kBin, checker::ProgramUse::Maker)),
        Exception);
}

TEST(CheckerProgram, ExitStatusSaysWhetherAnythingNeedsMending) {
    TempDir dir;
    const std::string fresh = dir.Path() + "fresh";
    const auto made = RunChecker("--new " + fresh);
    ASSERT_EQ(made.first, 0) << made.second;
    const auto clean = RunChecker("--json " + fresh);
    EXPECT_EQ(clean.first, 0) << clean.second;
    // One JSON object a line, one per finding.
    size_t lines = 0;
    for (size_t at = 0; at < clean.second.size(); at = clean.second.find('\n', at) + 1) {
        ++lines;
        EXPECT_EQ(clean.second.compare(at, 11, "{\"level\":\"o"), 0) << clean.second;
    }
    EXPECT_EQ(lines, 4u) << clean.second;

    std::filesystem::remove(fresh + "/MAG/MUSIC/Example/starter.mod");
    const auto silent = RunChecker(fresh);
    EXPECT_EQ(silent.first, 1) << "an empty category needs mending";
    // With no music at all, a press on the empty list plays nothing and shows nothing.
    EXPECT_NE(silent.second.find("a press on it does nothing"), std::string::npos) << silent.second;
    // Without its INFO page the program shows a message at start-up, naming the page by the
    // absolute path of its own folder; the checker tells it so, however the folder was given.
    std::filesystem::remove(fresh + "/quartzwell.png");
    const std::string real = std::filesystem::canonical(fresh).string();
    for (const auto& [in, given] : {std::pair<std::string, std::string>{"", fresh},
                                    {dir.Path(), "fresh"},
                                    {fresh + "/MAG", "../"}}) {
        const auto noInfo = RunChecker(given, in);
        EXPECT_EQ(noInfo.first, 1);
        EXPECT_NE(
            noInfo.second.find("\"Cannot open file " + real + kSeparator + "quartzwell.png.\""),
            std::string::npos)
            << given << " in " << in << ":\n"
            << noInfo.second;
    }

    // Only the portable program's checker packs (on Windows: none), and it says so first.
    EXPECT_EQ(RunChecker("--pack " + fresh + " " + dir.Path() + "out.zip").first, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "out.zip"));

    const auto version = RunChecker("--version");
    EXPECT_EQ(version.first, 0);
    EXPECT_EQ(version.second.rfind("quartzwell-check ", 0), 0u) << version.second;
    EXPECT_EQ(RunChecker("--help").first, 0);
    EXPECT_EQ(RunChecker("").first, 2);
    EXPECT_EQ(RunChecker("--bogus " + fresh).first, 2);
    EXPECT_EQ(RunChecker("--new").first, 2);
    EXPECT_EQ(RunChecker(fresh + " " + fresh).first, 2);
}

TEST(CheckerOutput, TextIsEscapedSoEveryFindingStaysOneLine) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"quote \" and \\", "quote \\\" and \\\\"},
        {"tab\tline\n", "tab\\u0009line\\u000a"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"bad\xff", "bad\\u00ff"},
        {"\xef\xbf\xbd", "\xef\xbf\xbd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checker::JsonEscaped(c.in), c.out) << c.in;
    // The text form keeps a finding on one line too.
    EXPECT_EQ(checker::Printable("a\tb\nc\r\x01\xff\xc3\xa9"), "a\\tb\\nc\\r\\x01\\xff\xc3\xa9");
}

} // namespace
} // namespace qw::testing

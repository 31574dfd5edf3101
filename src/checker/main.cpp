// SPDX-License-Identifier: GPL-2.0-or-later
// quartzwell-check: tells a magazine's maker what a reader will meet, before a reader does.
#include "checker/ArchiveWriter.h"
#include "checker/Findings.h"
#include "checker/MagazineCheck.h"
#include "checker/NewMagazine.h"
#include "checker/PackMagazine.h"
#include "checker/ProgramFiles.h"
#include "system/Exception.h"
#include "system/ExeFolder.h"
#include "system/ProcessSetup.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using qw::checker::Finding;
using qw::checker::Level;

// Reads the command line and runs one of three jobs: checking a magazine, laying out a new one, or
// packing one into an archive. main settles which options go together before any job starts, and
// each job returns the exit status. Check and Pack both drive CheckMagazine through callbacks, one
// feeding a ProgressLine and one receiving the findings; Check prints them all, Pack keeps the
// problems and lets them decide whether to go on. Results go to stdout, progress and errors to
// stderr.
constexpr int kExitClean = 0;
constexpr int kExitAttention = 1;
constexpr int kExitUsage = 2;

const char kUsage[] = "usage: quartzwell-check [--json] FOLDER\n"
                      "       quartzwell-check --new FOLDER\n"
                      "       quartzwell-check --pack [--force] FOLDER ARCHIVE.tar.gz|ARCHIVE.zip\n"
                      "       quartzwell-check --help | --version\n";

const char kHelp[] =
    "Checks a Quartzwell magazine the way the program reads it, and lists what a reader\n"
    "will meet: the INFO page, every category of MUSIC, ASCII and HIRES in menu order, and\n"
    "every file in list order, with its fate (plays, opens, is cut, shows a message, or is\n"
    "passed over), then what the program ignores. Nothing is written and no window, display\n"
    "or sound device is needed.\n"
    "\n"
    "  FOLDER          the magazine: the folder that holds (or will hold) the program,\n"
    "                  quartzwell.png and MAG/\n"
    "  --json          one JSON object a line, one per finding: level, section, path, kind,\n"
    "                  text\n"
    "  --new FOLDER    lay out a new magazine in FOLDER (new or empty): the three sections\n"
    "                  with an example category each, a starter INFO page, a copy of the\n"
    "                  program (the portable program with its lib/ folder, when this is\n"
    "                  its checker, and its Windows edition, quartzwell.exe and its DLLs,\n"
    "                  when it carries one) and a README.txt\n"
    "  --pack FOLDER ARCHIVE.tar.gz\n"
    "                  check the magazine, then write one archive for readers: the magazine\n"
    "                  with the portable program beside it, in a folder named like the\n"
    "                  archive; a reader unpacks it with tar and starts ./quartzwell inside\n"
    "  --pack FOLDER ARCHIVE.zip\n"
    "                  the same as a zip, with the portable program's Windows edition beside\n"
    "                  it too: Linux readers start ./quartzwell, Windows readers\n"
    "                  quartzwell.exe. A magazine with problems is not packed: its problems\n"
    "                  are listed; nor is a portable program made on a system newer than\n"
    "                  Debian 12, which needs a newer glibc than glibc 2.35 (Ubuntu 22.04,\n"
    "                  Debian 12)\n"
    "  --force         with --pack: pack it even so\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "\n"
    "Each finding is 'ok'; 'note', worth knowing (a file the program ignores, a page or\n"
    "picture shown cut, a track without a title); or 'problem', to mend (a message, a\n"
    "track the player passes over, a name cut or drawn with blanks, a category row that\n"
    "does not open, an empty category).\n"
    "\n"
    "Exit status: 0 no problem found (or packed), 1 a problem found (or --new or --pack\n"
    "failed), 2 usage error.\n";

// A line on stderr saying which file is being checked, once the check has taken a second, and
// only when stderr is a terminal. Redrawn at most ten times a second.
class ProgressLine {
public:
    ProgressLine() : m_terminal(qw::StderrIsTerminal()), m_start(Clock::now()) {}
    ~ProgressLine() { Clear(); }

    // Counts the file before any early return, because Check prints Files() in its summary even
    // when stderr is no terminal and nothing is ever drawn.
    void Show(const std::string& path) {
        ++m_files;
        if (!m_terminal)
            return;
        const auto now = Clock::now();
        // A quick check stays silent for its first second. The 100 ms wait holds while a line is
        // on screen; Clear resets m_shown, so after a printed finding the next file is drawn
        // without that wait.
        if (now - m_start < std::chrono::seconds(1) ||
            (m_shown && now - m_lastDrawn < std::chrono::milliseconds(100)))
            return;
        m_lastDrawn = now;
        m_shown = true;
        std::string line = "checking " + std::to_string(m_files) + ": " + path;
        // 75 bytes and three dots make 78, to fit a row of 80 columns. A line that wrapped could
        // not be wiped, as the carriage return goes back to the start of the last row alone.
        if (line.size() > 78)
            line = line.substr(0, 75) + "...";
        std::fprintf(stderr, "\r\033[K%s", line.c_str());
        std::fflush(stderr);
    }
    // Writes nothing unless a line is on screen, so it can be called before each finding and again
    // by the destructor, and leaves piped output without escape codes.
    void Clear() {
        if (m_shown)
            std::fprintf(stderr, "\r\033[K");
        m_shown = false;
    }
    int Files() const { return m_files; }

private:
    using Clock = std::chrono::steady_clock;
    bool m_terminal;
    Clock::time_point m_start;
    // Read only while m_shown is true, and Show sets both together, so the starting value never
    // counts.
    Clock::time_point m_lastDrawn{};
    bool m_shown = false;
    int m_files = 0;
};

// With json, stdout carries the findings and nothing else, so that a program can parse each line;
// the heading and the totals are for the text form.
int Check(const std::string& folder, bool json) {
    int problems = 0;
    int notes = 0;
    ProgressLine progress;
    if (!json)
        std::printf("Checking the magazine in %s\n", folder.c_str());
    qw::checker::CheckCallbacks callbacks;
    // The callbacks refer to this function's locals, so they must not be called once it has
    // returned.
    callbacks.progress = [&](const std::string& path) { progress.Show(path); };
    callbacks.report = [&](const Finding& finding) {
        // The comparison adds 1 or 0; a finding at any other level is printed but counted in
        // neither total.
        problems += finding.level == Level::Problem;
        notes += finding.level == Level::Note;
        // The progress line must go first: on a terminal that shows both streams, the finding
        // would otherwise be printed onto the end of it.
        progress.Clear();
        const std::string line = json ? FormatJson(finding) : FormatText(finding);
        std::printf("%s\n", line.c_str());
    };
    qw::checker::CheckMagazine(folder, callbacks);
    progress.Clear();
    if (!json)
        std::printf("%d file%s checked: %d problem%s, %d note%s\n", progress.Files(),
                    progress.Files() == 1 ? "" : "s", problems, problems == 1 ? "" : "s", notes,
                    notes == 1 ? "" : "s");
    // Notes do not touch the exit status: 3 notes and no problem still give 0.
    return problems > 0 ? kExitAttention : kExitClean;
}

int MakeNew(const std::string& folder) {
    try {
        // ProgramFiles is built inside the try as well, so a qw::Exception from gathering the
        // program's files ends in the same message and status as one from the layout.
        qw::checker::MakeNewMagazine(
            folder, qw::checker::ProgramFiles(qw::ExeFolder(), qw::checker::ProgramUse::Maker));
    } catch (const qw::Exception& e) {
        std::fprintf(stderr, "quartzwell-check: %s\n", e.what());
        return kExitAttention;
    }
    std::printf("A new magazine is in %s: read its README.txt, fill MAG/ with your files,\n"
                "then check it with: quartzwell-check %s\n",
                folder.c_str(), folder.c_str());
    return kExitClean;
}

// The symbol versions a portable program made on a system newer than Debian 12 needs beyond
// the glibc 2.35 floor, as packaging/portable/make-portable.sh notes them ("GLIBC_2.38
// GLIBCXX_3.4.32 CXXABI_1.3.15"); empty for a folder within the floor.
std::string VersionsAboveFloor(const std::string& programFolder) {
    // The folder is joined without a slash, so it must end in one. If the file is missing, the
    // read fails and the line stays empty, which Pack takes as within the floor. Only the first
    // line is read.
    std::ifstream in(programFolder + "lib/glibc-needed");
    std::string line;
    std::getline(in, line);
    return line;
}

// "glibc 2.38" from the versions' GLIBC_ entry.
std::string GlibcOf(const std::string& versions) {
    // For "GLIBC_2.38 GLIBCXX_3.4.32" at is 0 and end is 10, so 10 - 0 - 6 = 4 characters give
    // "2.38". The underscore keeps GLIBCXX_ from matching, so a line with that entry alone gets
    // the C++ library wording.
    const size_t at = versions.find("GLIBC_");
    if (at == std::string::npos)
        return "a newer C++ library";
    const size_t end = versions.find(' ', at);
    return "glibc " + versions.substr(at + 6, end == std::string::npos ? end : end - at - 6);
}

// Checks the magazine quietly, lists its problems, and packs it when it has none and the
// portable program meets the floor, or when forced to.
int Pack(const std::string& folder, const std::string& archive, bool force) {
    const std::string programFolder = qw::ExeFolder();
    try {
        // Comes before the check of the magazine, so that an unfit program beside the checker is
        // reported at once and not after a long read.
        qw::checker::CheckReaderProgram(programFolder, archive);
    } catch (const qw::Exception& e) {
        std::fprintf(stderr, "quartzwell-check: %s\n", e.what());
        return kExitAttention;
    }
    std::vector<Finding> problems;
    {
        // The block ends the progress line's life here: its destructor wipes the line before the
        // problems are printed.
        ProgressLine progress;
        qw::checker::CheckCallbacks callbacks;
        callbacks.progress = [&](const std::string& path) { progress.Show(path); };
        callbacks.report = [&](const Finding& finding) {
            if (finding.level == Level::Problem)
                problems.push_back(finding);
        };
        qw::checker::CheckMagazine(folder, callbacks);
    }
    // Listed even with --force, so the maker sees what is being packed along.
    for (const Finding& finding : problems)
        std::printf("%s\n", FormatText(finding).c_str());
    const std::string aboveFloor = VersionsAboveFloor(programFolder);
    // Printed before the decision below, as is the count of problems, so one run names both
    // reasons for not packing. With --force the same text becomes a warning.
    if (!aboveFloor.empty())
        std::printf("%s: the portable program beside this checker was made on a system newer "
                    "than Debian 12: the archive will need %s (%s), more than the glibc 2.35 "
                    "and GCC 12 C++ library of Ubuntu 22.04 and Debian 12, whose readers cannot "
                    "start it. %s\n",
                    force ? "Warning" : "Not packed", GlibcOf(aboveFloor).c_str(),
                    aboveFloor.c_str(),
                    force ? "Packed for newer systems only; make the portable program on Debian "
                            "12 for every reader"
                          : "Make the portable program on Debian 12, or pack it as it is, for "
                            "newer systems only, with --force");
    if (!problems.empty() && !force)
        std::printf("Not packed: %zu problem%s to mend first (quartzwell-check %s lists "
                    "everything), or pack it as it is with --force\n",
                    problems.size(), problems.size() == 1 ? "" : "s", folder.c_str());
    // Either reason alone stops the packing, and PackMagazine has not been called yet, so no
    // archive has been started.
    if ((!problems.empty() || !aboveFloor.empty()) && !force)
        return kExitAttention;
    try {
        const qw::checker::PackSummary packed =
            qw::checker::PackMagazine(folder, archive, programFolder);
        const bool zip = qw::checker::ArchiveWriter::IsZipName(archive);
        std::printf("Packed %s with the %s into %s: %d files, %.1f MB%s.\n", folder.c_str(),
                    zip ? "Linux and Windows programs" : "program", archive.c_str(), packed.files,
                    double(packed.archiveBytes) / 1e6,
                    problems.empty() ? "" : ", problems and all");
        if (zip)
            std::printf("A reader unpacks it (unzip %s, or Extract All on Windows)\n"
                        "and starts the magazine with: %s/quartzwell on Linux, "
                        "%s\\quartzwell.exe on Windows\n",
                        archive.c_str(), packed.folderName.c_str(), packed.folderName.c_str());
        else
            std::printf("A reader unpacks it with: tar xzf %s\n"
                        "and starts the magazine with: %s/quartzwell\n",
                        archive.c_str(), packed.folderName.c_str());
    } catch (const qw::Exception& e) {
        std::fprintf(stderr, "quartzwell-check: %s\n", e.what());
        return kExitAttention;
    }
    return kExitClean;
}

// The complaint is printed before this returns, so callers may pass the c_str() of a temporary
// string, which lives until the end of their return statement.
int Usage(const char* complaint) {
    std::fprintf(stderr, "quartzwell-check: %s\n%s", complaint, kUsage);
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    // As in the program: a freed picture's memory goes back to the system at once.
    qw::TuneHeapForLargeBlocks();
    // The report reaches a pipe as the same bytes on every system, so reports compare.
    qw::PrepareConsoleOutput();
    std::vector<std::string> args = qw::ProgramArguments(argc, argv);
    // Drops the program's own name; the test covers an empty argument list, where erasing would be
    // undefined.
    if (!args.empty())
        args.erase(args.begin());
    bool json = false;
    bool pack = false;
    bool force = false;
    std::string newFolder;
    std::vector<std::string> folders;
    // Arguments are taken left to right and the first --help, --version or error ends the run:
    // "--json --help" prints the help, while "--bad --help" is a usage error.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::printf("%s\n%s", kUsage, kHelp);
            return kExitClean;
        }
        if (a == "--version") {
            std::printf("quartzwell-check %s\n", QW_VERSION);
            return kExitClean;
        }
        if (a == "--json") {
            json = true;
        } else if (a == "--pack") {
            pack = true;
        } else if (a == "--force") {
            force = true;
        } else if (a == "--new") {
            // The next argument is taken as the folder whatever it looks like, even with a leading
            // dash; ++i then keeps the loop from reading it again.
            if (i + 1 >= args.size())
                return Usage("--new needs a folder");
            newFolder = args[++i];
        } else if (a == "--") {
            // What follows "--" is taken as folders unread, which lets a name begin with a dash. A
            // lone "-" needs no such help, as the option test below asks for more than one
            // character.
            folders.insert(folders.end(), args.begin() + long(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage(("unknown option " + a).c_str());
        } else {
            folders.push_back(a);
        }
    }
    if (!newFolder.empty()) {
        if (json || pack || force || !folders.empty())
            return Usage("--new takes one folder and nothing else");
        return MakeNew(newFolder);
    }
    if (pack) {
        if (json || folders.size() != 2)
            return Usage("--pack takes the magazine's folder and the archive to write");
        // The name chooses the format, so an unknown ending is refused here, before the check of
        // the magazine takes its time.
        if (!qw::checker::ArchiveWriter::KnownName(folders[1]))
            return Usage(("the archive's name must end in .tar.gz or .zip: " + folders[1]).c_str());
        return Pack(folders[0], folders[1], force);
    }
    // Reached when neither --new nor --pack was given, so --force has nothing to act on and is
    // refused instead of being ignored.
    if (force)
        return Usage("--force goes with --pack");
    if (folders.size() != 1)
        return Usage(folders.empty() ? "give the magazine's folder" : "give one folder");
    return Check(folders[0], json);
}

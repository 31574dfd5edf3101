// SPDX-License-Identifier: GPL-2.0-or-later
// A reader's archive: what the system's tar unpacks from it is the magazine, byte for byte,
// with the program beside it in place of the magazine's own copy; and what is refused.
#include "checker/PackMagazine.h"
#include "support/Files.h"
#include "system/Exception.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace qw::testing {
namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(QW_BINARY_DIR) + "/bin/";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file below `root`: its path relative to root, its bytes, and whether it may run.
std::map<std::string, std::pair<std::string, bool>> Tree(const fs::path& root) {
    std::map<std::string, std::pair<std::string, bool>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = {
                ReadAll(entry.path()), (fs::status(entry.path()).permissions() &
                                        fs::perms::owner_exec) != fs::perms::none};
    return files;
}

int Shell(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        if (output)
            output->append(buffer, got);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A stand-in for the portable program: a program, and a lib/ folder with a library and a face.
std::string FakePortableProgram(const TempDir& dir) {
    const std::string program = dir.Write("program/quartzwell", "#!/bin/sh\necho reader\n");
    ::chmod(program.c_str(), 0755);
    const std::string checker = dir.Write("program/quartzwell-check", "#!/bin/sh\n");
    ::chmod(checker.c_str(), 0755);
    dir.Write("program/lib/libfake.so.1", std::string(3000, '\x7f'));
    dir.Write("program/lib/fonts/face.ttf", "glyphs");
    return dir.Path() + "program/";
}

TEST(PackMagazine, TarUnpacksTheMagazineWithTheReadersProgramBesideIt) {
    TempDir dir;
    const std::string program = FakePortableProgram(dir);
    dir.Write("mag/quartzwell.png", "info page");
    dir.Write("mag/quartzwell", "the maker's old copy of the program");
    dir.Write("mag/quartzwell-check", "the maker's checker");
    dir.Write("mag/lib/stale.so", "the maker's old libraries");
    dir.Write("mag/README.txt", "hello");
    dir.Write("mag/MAG/MUSIC/Chip/tune.mod", std::string(100000, 'm'));
    dir.MakeDir("mag/MAG/ASCII/Empty");
    // Paths longer than a tar header holds: one that splits into its prefix and name fields,
    // and one that only an extended header holds.
    const std::string deep =
        "MAG/HIRES/" + std::string(90, 'd') + "/" + std::string(95, 'p') + ".png";
    dir.Write("mag/" + deep, "deep picture");
    const std::string longName = "MAG/HIRES/Long/" + std::string(200, 'n') + ".jpg";
    dir.Write("mag/" + longName, "long picture");
    // A section kept elsewhere and linked in is packed as what it holds.
    dir.Write("elsewhere/Night/moon.png", "moon");
    fs::create_directory_symlink(dir.Path() + "elsewhere", dir.Path() + "mag/MAG/LINKED");
    // The archive written inside the magazine folder is not packed into itself.
    const std::string archive = dir.Path() + "mag/Reader Copy.tar.gz";

    const checker::PackSummary packed =
        checker::PackMagazine(dir.Path() + "mag/", archive, program);
    EXPECT_EQ(packed.folderName, "Reader Copy");
    EXPECT_EQ(packed.archiveBytes, fs::file_size(archive));

    dir.MakeDir("out");
    std::string output;
    ASSERT_EQ(Shell("tar -xzf '" + archive + "' -C '" + dir.Path() + "out'", &output), 0) << output;
    const auto unpacked = Tree(dir.Path() + "out/Reader Copy");
    const std::map<std::string, std::pair<std::string, bool>> expected = {
        {"quartzwell", {"#!/bin/sh\necho reader\n", true}},
        {"lib/libfake.so.1", {std::string(3000, '\x7f'), false}},
        {"lib/fonts/face.ttf", {"glyphs", false}},
        {"quartzwell.png", {"info page", false}},
        {"README.txt", {"hello", false}},
        {"MAG/MUSIC/Chip/tune.mod", {std::string(100000, 'm'), false}},
        {deep, {"deep picture", false}},
        {longName, {"long picture", false}},
        {"MAG/LINKED/Night/moon.png", {"moon", false}},
    };
    EXPECT_EQ(unpacked, expected);
    EXPECT_EQ(packed.files, int(expected.size()));
    EXPECT_TRUE(fs::is_directory(dir.Path() + "out/Reader Copy/MAG/ASCII/Empty"));
    EXPECT_FALSE(fs::is_symlink(dir.Path() + "out/Reader Copy/MAG/LINKED"));
    // Nothing but the archive is left beside it.
    for (const auto& entry : fs::directory_iterator(dir.Path() + "mag"))
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos);
}

TEST(PackMagazine, RefusesWithoutLeavingAnArchive) {
    TempDir dir;
    const std::string program = FakePortableProgram(dir);
    dir.Write("mag/quartzwell.png", "info page");
    dir.Write("plain/quartzwell", "a program without lib/");
    const struct {
        const char* what;
        std::string folder, archive, programFolder;
    } cases[] = {
        {"no portable program", dir.Path() + "mag", dir.Path() + "a.tar.gz", dir.Path() + "plain/"},
        {"a name of no format", dir.Path() + "mag", dir.Path() + "a.zip7", program},
        {"no such folder", dir.Path() + "none", dir.Path() + "a.tar.gz", program},
        {"no folder to write in", dir.Path() + "mag", dir.Path() + "none/a.tar.gz", program},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(checker::PackMagazine(c.folder, c.archive, c.programFolder), Exception);
        EXPECT_FALSE(fs::exists(c.archive));
    }
    // A link inside the magazine back to a folder that holds it would never end.
    fs::create_directory_symlink(dir.Path() + "mag", dir.Path() + "mag/loop");
    EXPECT_THROW(checker::PackMagazine(dir.Path() + "mag", dir.Path() + "b.tgz", program),
                 Exception);
    EXPECT_FALSE(fs::exists(dir.Path() + "b.tgz"));
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos);
}

// The checker program packs only a magazine without problems, unless forced, and only as the
// portable program's checker.
TEST(PackProgram, ProblemsRefuseThePackUnlessForced) {
    if (!fs::exists(kBin + "MAG"))
        GTEST_SKIP() << "no sample magazine in " << kBin;
    TempDir dir;
    // The built checker with a lib/ folder beside it is a portable program of the system's
    // libraries.
    const std::string checker = dir.Path() + "portable/quartzwell-check";
    dir.MakeDir("portable/lib");
    fs::copy_file(kBin + "quartzwell-check", checker);
    fs::copy_file(kBin + "quartzwell", dir.Path() + "portable/quartzwell");
    const std::string sample = kBin; // its broken.jpg is a problem on purpose
    const std::string archive = dir.Path() + "sample.tar.gz";

    std::string refused;
    EXPECT_EQ(Shell(checker + " --pack " + sample + " " + archive, &refused), 1);
    EXPECT_NE(refused.find("problem  MAG/HIRES/Fractals/broken.jpg"), std::string::npos) << refused;
    EXPECT_NE(refused.find("Not packed: 1 problem"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("glibc"), std::string::npos) << "within the floor: " << refused;
    EXPECT_FALSE(fs::exists(archive));

    std::string forced;
    EXPECT_EQ(Shell(checker + " --pack --force " + sample + " " + archive, &forced), 0) << forced;
    EXPECT_NE(forced.find("tar xzf " + archive), std::string::npos) << forced;
    std::string listing;
    ASSERT_EQ(Shell("tar -tzf " + archive, &listing), 0) << listing;
    EXPECT_NE(listing.find("sample/quartzwell\n"), std::string::npos);
    EXPECT_NE(listing.find("sample/MAG/HIRES/Fractals/broken.jpg\n"), std::string::npos);
    EXPECT_EQ(listing.find("quartzwell-check"), std::string::npos) << "readers need no checker";

    std::string plain;
    EXPECT_EQ(Shell(kBin + "quartzwell-check --pack --force " + sample + " " + archive + "2.tar.gz",
                    &plain),
              1);
    EXPECT_NE(plain.find("no portable program"), std::string::npos) << plain;
    // A new magazine made by the portable program's checker gets the whole of it.
    dir.Write("portable/lib/licences/terms.txt", "terms");
    std::string made;
    ASSERT_EQ(Shell(checker + " --new " + dir.Path() + "fresh", &made), 0) << made;
    EXPECT_EQ(ReadAll(dir.Path() + "fresh/lib/licences/terms.txt"), "terms");
    EXPECT_EQ(fs::file_size(dir.Path() + "fresh/quartzwell-check"), fs::file_size(checker));
    EXPECT_EQ(fs::file_size(dir.Path() + "fresh/quartzwell"), fs::file_size(kBin + "quartzwell"));

    EXPECT_EQ(Shell(checker + " --pack " + sample), 2);
    EXPECT_EQ(Shell(checker + " --pack " + sample + " " + dir.Path() + "a.zip7"), 2);
    EXPECT_EQ(Shell(checker + " --force " + sample), 2);
}

// A portable program made on a system newer than Debian 12 notes the versions it needs beyond
// the floor; the maker is told what readers' systems it will not start on, and it is packed
// only when forced.
TEST(PackProgram, AProgramAboveTheGlibcFloorIsPackedOnlyWhenForced) {
    if (!fs::exists(kBin + "MAG"))
        GTEST_SKIP() << "no sample magazine in " << kBin;
    TempDir dir;
    const std::string checker = dir.Path() + "portable/quartzwell-check";
    dir.Write("portable/lib/glibc-needed", "GLIBC_2.38 GLIBCXX_3.4.32 CXXABI_1.3.15\n");
    fs::copy_file(kBin + "quartzwell-check", checker);
    fs::copy_file(kBin + "quartzwell", dir.Path() + "portable/quartzwell");
    // Without its one problem, so that the floor alone refuses it.
    dir.MakeDir("mag");
    const std::string magazine = dir.Path() + "mag/";
    fs::copy(kBin + "MAG", magazine + "MAG", fs::copy_options::recursive);
    fs::copy_file(kBin + "quartzwell.png", magazine + "quartzwell.png");
    fs::remove(magazine + "MAG/HIRES/Fractals/broken.jpg");
    const std::string archive = dir.Path() + "mag.tar.gz";
    const std::string need = "the archive will need glibc 2.38 (GLIBC_2.38 GLIBCXX_3.4.32 "
                             "CXXABI_1.3.15)";

    std::string refused;
    EXPECT_EQ(Shell(checker + " --pack " + magazine + " " + archive, &refused), 1) << refused;
    EXPECT_NE(refused.find("Not packed: the portable program beside this checker was made on a "
                           "system newer than Debian 12: " +
                           need),
              std::string::npos)
        << refused;
    EXPECT_NE(refused.find("Make the portable program on Debian 12"), std::string::npos);
    EXPECT_EQ(refused.find("problem"), std::string::npos) << refused;
    EXPECT_FALSE(fs::exists(archive));

    std::string forced;
    EXPECT_EQ(Shell(checker + " --pack --force " + magazine + " " + archive, &forced), 0) << forced;
    EXPECT_NE(forced.find("Warning: the portable program beside this checker was made on a "
                          "system newer than Debian 12: " +
                          need),
              std::string::npos)
        << forced;
    EXPECT_NE(forced.find("tar xzf " + archive), std::string::npos) << forced;
    EXPECT_TRUE(fs::exists(archive));
}

} // namespace
} // namespace qw::testing

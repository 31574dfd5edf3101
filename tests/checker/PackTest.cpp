// SPDX-License-Identifier: GPL-2.0-or-later
// A reader's archive: what the system's tar and unzip unpack from it is the magazine, byte for
// byte, with the program beside it in place of the magazine's own copy; and what is refused.
#include "checker/NewMagazine.h"
#include "checker/PackMagazine.h"
#include "checker/ProgramFiles.h"
#include "checker/ZipWriter.h"
#include "support/Files.h"
#include "support/TestSystem.h"
#include "system/Exception.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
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
    return RunShell(command + " 2>&1", output);
}

// Readers' archives and new magazines take the portable Linux program, and the archives are
// checked with Linux's tar and unzip: not on Windows.
const char kPackedOnLinux[] = "readers' archives and new magazines take the portable Linux "
                              "program, and the archives are checked with Linux's tar and unzip";

// A stand-in for the portable program: a program, and a lib/ folder with a library and a face;
// with `windows`, the Windows edition beside it: the .exe files, a DLL and its licence.
std::string FakePortableProgram(const TempDir& dir, bool windows = false,
                                const std::string& folder = "program/") {
    const std::string program = dir.Write(folder + "quartzwell", "#!/bin/sh\necho reader\n");
    ::chmod(program.c_str(), 0755);
    const std::string checker = dir.Write(folder + "quartzwell-check", "#!/bin/sh\n");
    ::chmod(checker.c_str(), 0755);
    dir.Write(folder + "lib/libfake.so.1", std::string(3000, '\x7f'));
    dir.Write(folder + "lib/fonts/face.ttf", "glyphs");
    if (windows) {
        for (const char* name : {"quartzwell.exe", "quartzwell-check.exe", "libfake-1.dll"})
            ::chmod(dir.Write(folder + name, std::string("MZ ") + name).c_str(), 0755);
        dir.Write(folder + "lib/licences/windows/fake/copyright", "fake terms");
    }
    return dir.Path() + folder;
}

TEST(PackMagazine, TarUnpacksTheMagazineWithTheReadersProgramBesideIt) {
    if (kOnWindows)
        GTEST_SKIP() << kPackedOnLinux;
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

// One folder, two programs: the zip holds the Windows edition beside the Linux program, the
// tar archive the Linux program alone; the maker's own copies of either are replaced.
TEST(PackMagazine, ZipCarriesBothProgramsAndTarTheLinuxOneAlone) {
    if (kOnWindows)
        GTEST_SKIP() << kPackedOnLinux;
    TempDir dir;
    const std::string program = FakePortableProgram(dir, true);
    dir.Write("mag/quartzwell.png", "info page");
    dir.Write("mag/quartzwell.exe", "the maker's old Windows program");
    dir.Write("mag/quartzwell-check.exe", "the maker's Windows checker");
    dir.Write("mag/OLD.DLL", "a library of the maker's old copy");
    dir.Write("mag/MAG/MUSIC/Чиж/тема.mod", std::string(5000, 'm'));
    dir.Write("mag/MAG/HIRES/Art/pic.png", "picture");
    const std::map<std::string, std::pair<std::string, bool>> magazine = {
        {"quartzwell.png", {"info page", false}},
        {"MAG/MUSIC/Чиж/тема.mod", {std::string(5000, 'm'), false}},
        {"MAG/HIRES/Art/pic.png", {"picture", false}},
        {"quartzwell", {"#!/bin/sh\necho reader\n", true}},
        {"lib/libfake.so.1", {std::string(3000, '\x7f'), false}},
        {"lib/fonts/face.ttf", {"glyphs", false}},
    };
    auto windows = magazine;
    windows["quartzwell.exe"] = {"MZ quartzwell.exe", true};
    windows["libfake-1.dll"] = {"MZ libfake-1.dll", true};
    windows["lib/licences/windows/fake/copyright"] = {"fake terms", false};
    const struct {
        std::string archive, unpack;
        std::map<std::string, std::pair<std::string, bool>> expected;
    } cases[] = {
        {"Reader Copy.zip", "unzip -q '%a' -d '%o'", windows},
        {"Reader Copy.tar.gz", "tar -xzf '%a' -C '%o'", magazine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::string archive = dir.Path() + c.archive;
        const checker::PackSummary packed =
            checker::PackMagazine(dir.Path() + "mag", archive, program);
        EXPECT_EQ(packed.folderName, "Reader Copy");
        EXPECT_EQ(packed.files, int(c.expected.size()));
        const std::string out = dir.Path() + "out-" + c.archive;
        dir.MakeDir("out-" + c.archive);
        std::string command = c.unpack, output;
        command.replace(command.find("%a"), 2, archive);
        command.replace(command.find("%o"), 2, out);
        ASSERT_EQ(Shell(command, &output), 0) << output;
        EXPECT_EQ(Tree(out + "/Reader Copy"), c.expected);
    }
}

// A new magazine made by a portable program that carries the Windows edition holds both
// programs, checkers included, and says how each is started and packed.
TEST(NewMagazine, LaysOutBothProgramsWhereThePortableProgramCarriesThem) {
    if (kOnWindows)
        GTEST_SKIP() << kPackedOnLinux;
    TempDir dir;
    const std::string program = FakePortableProgram(dir, true);
    checker::MakeNewMagazine(dir.Path() + "fresh",
                             checker::ProgramFiles(program, checker::ProgramUse::Maker));
    const auto made = Tree(dir.Path() + "fresh");
    for (const char* name :
         {"quartzwell", "quartzwell-check", "quartzwell.exe", "quartzwell-check.exe",
          "libfake-1.dll", "lib/libfake.so.1", "lib/licences/windows/fake/copyright"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(made.count(name), 1u);
        EXPECT_EQ(made.at(name).first, ReadAll(program + name));
    }
    const std::string readme = made.at("README.txt").first;
    EXPECT_NE(readme.find("on Windows with quartzwell.exe"), std::string::npos) << readme;
    EXPECT_NE(readme.find("--pack . ../mymagazine.zip"), std::string::npos) << readme;
    // Without it, the README names neither.
    checker::MakeNewMagazine(dir.Path() + "linux",
                             checker::ProgramFiles(kBin, checker::ProgramUse::Maker));
    EXPECT_EQ(ReadAll(dir.Path() + "linux/README.txt").find(".exe"), std::string::npos);
}

TEST(PackMagazine, RefusesWithoutLeavingAnArchive) {
    if (kOnWindows)
        GTEST_SKIP() << kPackedOnLinux;
    TempDir dir;
    const std::string program = FakePortableProgram(dir);
    dir.Write("mag/quartzwell.png", "info page");
    dir.Write("plain/quartzwell", "a program without lib/");
    // A name in Latin-1 bytes, which a tar archive takes as it is and a zip cannot.
    dir.Write("latin/quartzwell.png", "info page");
    dir.Write("latin/MAG/MUSIC/Chip/caf\xe9.mod", "tune");
    const std::string windows = FakePortableProgram(dir, true, "both/");
    const struct {
        const char* what;
        std::string folder, archive, programFolder;
    } cases[] = {
        {"no portable program", dir.Path() + "mag", dir.Path() + "a.tar.gz", dir.Path() + "plain/"},
        {"a name of no format", dir.Path() + "mag", dir.Path() + "a.zip7", program},
        {"no such folder", dir.Path() + "none", dir.Path() + "a.tar.gz", program},
        {"no folder to write in", dir.Path() + "mag", dir.Path() + "none/a.tar.gz", program},
        {"a zip without the Windows edition", dir.Path() + "mag", dir.Path() + "a.zip", program},
        {"a name a zip cannot hold", dir.Path() + "latin", dir.Path() + "a.zip", windows},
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

// What Python's zipfile reads from a zip: per entry "name|size|method|mode|local time|UTF-8
// flag|made on", then whether every entry's data matches its CRC.
std::string ZipListing(const TempDir& dir, const std::string& archive) {
    const std::string script = dir.Write("list-zip.py", R"(import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        print("%s|%d|%d|%o|%04d-%02d-%02d %02d:%02d:%02d|%d|%d" % ((i.filename, i.file_size,
              i.compress_type, i.external_attr >> 16) + i.date_time + (i.flag_bits & 0x800,
              i.create_system)))
    print("bad entries:", z.testzip())
)");
    std::string output;
    EXPECT_EQ(Shell("PYTHONIOENCODING=utf-8 python3 " + script + " '" + archive + "'", &output), 0)
        << output;
    return output;
}

std::string LocalDosTime(int64_t seconds) {
    const std::time_t t = std::time_t(seconds);
    const std::tm tm = *std::localtime(&t);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec / 2 * 2);
    return text;
}

// The writer's entries through two real unzippers, with the classic fields and with every size,
// offset and count past small injected limits, so that the Zip64 records are what they read.
TEST(ZipWriter, RealUnzippersReadEveryEntryWithItsModeNameAndTime) {
    if (kOnWindows)
        GTEST_SKIP() << kPackedOnLinux;
    TempDir dir;
    const int64_t mtime = 981173106; // 2001-02-03 04:05:06 UTC
    std::mt19937 random(7);
    std::string noise(20000, '\0');
    for (char& c : noise)
        c = char(random());
    const struct {
        std::string name, bytes;
        bool executable;
        int method; // 8 deflated, 0 stored
    } files[] = {
        {"mag/quartzwell", "#!/bin/sh\n" + std::string(5000, '#'), true, 8},
        {"mag/README.txt", std::string(100000, 'a'), false, 8},
        {"mag/noise.bin", noise, false, 0},                              // deflating would not help
        {"mag/MAG/HIRES/Art/pic.PNG", std::string(9000, 'p'), false, 0}, // compressed already
        {"mag/empty.txt", "", false, 0},
        {"mag/MAG/MUSIC/Ünïcödé Чиж/тема.mod", std::string(3000, 'm'), false, 8},
    };
    for (const auto& f : files) {
        dir.Write("src/" + f.name, f.bytes);
        fs::last_write_time(dir.Path() + "src/" + f.name,
                            std::chrono::file_clock::from_sys(
                                std::chrono::sys_seconds(std::chrono::seconds(mtime))));
    }
    const std::vector<std::string> folders = {"mag",           "mag/MAG",
                                              "mag/MAG/HIRES", "mag/MAG/HIRES/Art",
                                              "mag/MAG/MUSIC", "mag/MAG/MUSIC/Ünïcödé Чиж"};
    const struct {
        const char* what;
        checker::ZipLimits limits;
        bool zip64;
    } variants[] = {{"classic fields", {}, false}, {"Zip64 records", {1000, 4}, true}};
    for (const auto& v : variants) {
        SCOPED_TRACE(v.what);
        const std::string archive = dir.Path() + (v.zip64 ? "big.zip" : "small.zip");
        {
            checker::ZipWriter writer(archive, v.limits);
            for (const std::string& folder : folders)
                writer.AddFolder(folder, mtime);
            for (const auto& f : files)
                writer.AddFile(f.name, dir.Path() + "src/" + f.name, f.executable, mtime);
            writer.Finish();
        }
        std::string expected;
        for (const std::string& folder : folders)
            expected += folder + "/|0|0|40755|" + LocalDosTime(mtime) + "|2048|3\n";
        for (const auto& f : files)
            expected += f.name + "|" + std::to_string(f.bytes.size()) + "|" +
                        std::to_string(f.method) + "|" + (f.executable ? "100755" : "100644") +
                        "|" + LocalDosTime(mtime) + "|2048|3\n";
        EXPECT_EQ(ZipListing(dir, archive), expected + "bad entries: None\n");
        EXPECT_EQ(ReadAll(archive).find("PK\x06\x06") != std::string::npos, v.zip64);

        std::string tested, info;
        EXPECT_EQ(Shell("unzip -t '" + archive + "'", &tested), 0) << tested;
        EXPECT_NE(tested.find("No errors detected"), std::string::npos) << tested;
        EXPECT_EQ(Shell("unzip -Z '" + archive + "' mag/quartzwell", &info), 0) << info;
        EXPECT_NE(info.find("-rwxr-xr-x  6.3 unx"), std::string::npos) << info;
        const std::string out = dir.Path() + (v.zip64 ? "out64" : "out");
        std::string unpacked;
        ASSERT_EQ(Shell("unzip -q '" + archive + "' -d '" + out + "'", &unpacked), 0) << unpacked;
        for (const auto& f : files) {
            SCOPED_TRACE(f.name);
            const fs::path path = out + "/" + f.name;
            EXPECT_EQ(ReadAll(path), f.bytes);
            EXPECT_EQ((fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none,
                      f.executable);
            struct stat st {};
            ASSERT_EQ(::stat(path.string().c_str(), &st), 0);
            EXPECT_EQ(st.st_mtime, mtime);
        }
    }
}

// A name no reader could unpack as it is refused with the reason, and no archive is left.
TEST(ZipWriter, NamesThatCannotBeUnpackedAreRefusedAndNothingIsLeft) {
    TempDir dir;
    dir.Write("tune.mod", "tune");
    const struct {
        std::string name, why;
    } cases[] = {
        {"a/caf\xe9.mod", "is not UTF-8 text"},  // Latin-1
        {"a/\xc0\xaf.mod", "is not UTF-8 text"}, // an overlong "/"
        {"a/tune: the remix.mod", "it holds :, which Windows keeps out of names"},
        {"a/what?.mod", "it holds ?"},
        {"a/Tunes./x.mod", "a space or dot at a name's end"},
        {"a/nul.mod", "NUL names a device there"},
        {"a/Com1", "COM1 names a device there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = dir.Path() + "a.zip";
        {
            checker::ZipWriter writer(archive);
            writer.AddFolder("a", 0);
            writer.AddFile("a/console.mod", dir.Path() + "tune.mod", false, 0);
            try {
                writer.AddFile(c.name, dir.Path() + "tune.mod", false, 0);
                ADD_FAILURE() << "taken";
            } catch (const Exception& e) {
                EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    }
}

// The checker program packs only a magazine without problems, unless forced, and only as the
// portable program's checker.
TEST(PackProgram, ProblemsRefuseThePackUnlessForced) {
    if (kOnWindows)
        GTEST_SKIP() << kPackedOnLinux;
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

    // A zip needs the Windows edition beside the portable program, and the maker is told where
    // it comes from before the magazine is read.
    const std::string zip = dir.Path() + "sample.zip";
    std::string noWindows;
    EXPECT_EQ(Shell(checker + " --pack " + sample + " " + zip, &noWindows), 1);
    EXPECT_NE(noWindows.find("has no Windows edition"), std::string::npos) << noWindows;
    EXPECT_NE(noWindows.find("-DQW_WIN64_BUILD=DIR"), std::string::npos) << noWindows;
    EXPECT_EQ(noWindows.find("problem"), std::string::npos) << noWindows;
    EXPECT_FALSE(fs::exists(zip));
    dir.Write("portable/quartzwell.exe", "MZ");
    std::string zipped;
    EXPECT_EQ(Shell(checker + " --pack --force " + sample + " " + zip, &zipped), 0) << zipped;
    EXPECT_NE(zipped.find("unzip " + zip + ", or Extract All on Windows"), std::string::npos)
        << zipped;
    EXPECT_NE(zipped.find("sample/quartzwell on Linux, sample\\quartzwell.exe on Windows"),
              std::string::npos)
        << zipped;
    std::string zipListing;
    ASSERT_EQ(Shell("unzip -Z1 " + zip, &zipListing), 0) << zipListing;
    EXPECT_NE(zipListing.find("sample/quartzwell.exe\n"), std::string::npos) << zipListing;
    EXPECT_NE(zipListing.find("sample/MAG/HIRES/Fractals/broken.jpg\n"), std::string::npos);
    EXPECT_EQ(zipListing.find("quartzwell-check"), std::string::npos) << "readers need no checker";
    fs::remove(dir.Path() + "portable/quartzwell.exe");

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
    if (kOnWindows)
        GTEST_SKIP() << kPackedOnLinux;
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

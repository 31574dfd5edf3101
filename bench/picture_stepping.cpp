// SPDX-License-Identifier: GPL-2.0-or-later
// Stepping through a HIRES category of 4000x3000 photos (JPEGs made here) with Down, on the
// whole program (headless backend, real decoders and helper threads):
//   - a step whose picture was read ahead, from the key press to the program idle again with
//     the new picture composed and presented, against a step that decodes the file itself (the
//     spares dropped just before the key: the anchor, measured in alternation);
//   - a held key at the keyboard's repeat pace (25 a second, 40 ms apart): pictures shown per
//     second, with repeats that arrive while a step is busy dropped as the backends drop them;
//   - the process's peak resident memory while stepping, against its resident memory idle
//     with the INFO page shown (before HIRES is opened), in pictures' worth (4000x3000x4 bytes).
//   bench_picture_stepping [steps]
#include "PhotoJpeg.h"
#include "app/Form1.h"
#include "app/Program.h"
#include "backend/headless/HeadlessPlatform.h"
#include "state/MagazineState.h"
#include "system/VirtualKeys.h"
#include "toolkit/Application.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <png.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qw;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kPictures = 8;
constexpr double kPictureMB = double(kWidth) * kHeight * 4 / (1024.0 * 1024.0);

// A small INFO page, so that start-up opens no message box.
void WriteInfoPage(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, 681, 800, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(681 * 3, 40);
    for (int y = 0; y < 800; ++y)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

long StatusKB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::max(4, std::atoi(argv[1])) : 16;
    // As program entry does: large blocks go back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    const fs::path root =
        fs::temp_directory_path() / ("qw-bench-stepping-" + std::to_string(getpid()));
    fs::create_directories(root / "MAG/HIRES/photos");
    fs::create_directories(root / "MAG/MUSIC");
    fs::create_directories(root / "MAG/ASCII");
    WriteInfoPage((root / "quartzwell.png").string());
    for (int i = 0; i < kPictures; ++i)
        bench::WritePhotoJpeg(
            (root / "MAG/HIRES/photos" / ("photo" + std::to_string(i) + ".jpg")).string(), kWidth,
            kHeight, uint32_t(i), i);

    HeadlessPlatform hp({1024, 768, 60});
    SetCurrentPlatform(&hp);
    SetProgramFolder(root.string() + "/");
    SetStartupSeed(1);
    hp.Start([&hp] { return RunMagazine(hp); });
    if (Application && !Application->ModalStack().empty()) {
        std::fprintf(stderr, "a message box is open after start-up\n");
        return 1;
    }
    // Idle: start-up done, the INFO page shown.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long startKB = StatusKB("VmRSS:");

    hp.MoveMouse(440, 166); // HIRES
    hp.Click(440, 166);
    hp.MoveMouse(196, 192); // its category
    hp.Press();
    hp.Release();
    hp.MoveMouse(870, 200); // its first picture
    hp.Press();
    hp.Release();
    if (Magazine.SelectedFile != 0 || !Magazine.Form1->Image8->Visible()) {
        std::fprintf(stderr, "the first picture did not open\n");
        return 1;
    }
    // Idle in the viewer: the first picture shown, no spares.
    hp.RunOnProgram([] { PicturesAhead().Clear(); });
    PicturesAhead().WaitUntilSettled();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long idleKB = StatusKB("VmRSS:");
    {
        std::ofstream("/proc/self/clear_refs") << "5"; // peak resident memory := now
    }
    auto down = [&] {
        const Clock::time_point start = Clock::now();
        hp.KeyDown(VK_DOWN);
        hp.KeyUp(VK_DOWN);
        return Ms(Clock::now() - start);
    };

    // Steps with the spares read, and steps without (the anchor), in alternation. The spares
    // of a first step are the next and the previous; each prefetched step is a first step
    // (Space before it ends any run of steps the same way).
    std::vector<double> prefetched, plain;
    int expected = 0;
    for (int i = 0; i < steps; ++i) {
        hp.KeyDown(VK_SPACE);
        hp.KeyUp(VK_SPACE);
        PicturesAhead().WaitUntilSettled();
        const bool held =
            PicturesAhead().Holds(root.string() + "/MAG/HIRES/photos/photo" +
                                  std::to_string((expected + 1) % kPictures) + ".jpg");
        if (!held) {
            std::fprintf(stderr, "the next picture was not read ahead\n");
            return 1;
        }
        if (i % 2 == 1)
            hp.RunOnProgram([] { PicturesAhead().Clear(); });
        (i % 2 == 0 ? prefetched : plain).push_back(down());
        expected = (expected + 1) % kPictures;
    }
    if (Magazine.SelectedFile != expected) {
        std::fprintf(stderr, "stepping went astray\n");
        return 1;
    }

    // A held key: repeats every 40 ms; a repeat that comes while a step is busy waits, and
    // the ones behind it are dropped.
    PicturesAhead().WaitUntilSettled();
    const auto interval = std::chrono::milliseconds(40);
    const int repeats = 50;
    int shown = 0;
    std::vector<double> heldSteps;
    const Clock::time_point heldStart = Clock::now();
    Clock::time_point next = heldStart;
    for (int r = 0; r < repeats;) {
        std::this_thread::sleep_until(next);
        const Clock::time_point start = Clock::now();
        hp.KeyDown(VK_DOWN);
        heldSteps.push_back(Ms(Clock::now() - start));
        ++shown;
        ++r;
        next += interval;
        // Repeats that fell due during the step: one is handed out next, the rest dropped.
        while (Clock::now() > next + interval && r < repeats) {
            next += interval;
            ++r;
        }
    }
    hp.KeyUp(VK_DOWN);
    const double heldSeconds = Ms(Clock::now() - heldStart) / 1000;
    const long peakKB = StatusKB("VmHWM:");

    hp.Join(true);
    SetCurrentPlatform(nullptr);
    fs::remove_all(root);

    std::sort(prefetched.begin(), prefetched.end());
    std::printf("step_prefetched_ms median %.2f max %.2f (%zu steps)\n", Median(prefetched),
                prefetched.back(), prefetched.size());
    std::printf("step_decoding_itself_ms median %.2f\n", Median(plain));
    std::printf("held_key_steps_per_s %.1f of %.1f repeats/s (step median %.2f ms, max %.2f ms)\n",
                shown / heldSeconds, repeats / heldSeconds, Median(heldSteps),
                *std::max_element(heldSteps.begin(), heldSteps.end()));
    std::printf("rss_before_hires_mb %.1f\n", startKB / 1024.0);
    std::printf("idle_rss_mb %.1f (the first picture shown, no spares)\n", idleKB / 1024.0);
    std::printf("peak_rss_stepping_mb %.1f\n", peakKB / 1024.0);
    std::printf("above_idle_pictures %.2f (one picture %.1f MB; above the magazine before HIRES: "
                "%.2f)\n",
                (peakKB - idleKB) / 1024.0 / kPictureMB, kPictureMB,
                (peakKB - startKB) / 1024.0 / kPictureMB);
    return 0;
}

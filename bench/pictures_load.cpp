// SPDX-License-Identifier: GPL-2.0-or-later
// Loading a large photo (4000x3000 baseline JPEG) and a tall page (681x6000 PNG) through
// LoadPictureFile, side by side with the plain library decode of the same files, and the peak
// memory each needs, measured in a fresh process. The PNG is loaded both as a picture (flat, as
// the HIRES box holds it) and as a page (coded rows, as the page viewer holds it).
//
//   bench_pictures_load                 timings, then the ratios and the peak memory
//   bench_pictures_load --peak-memory <ours|page|plain> <file>   (used by the above)
#include "pictures/PictureLoader.h"

#include "PhotoJpeg.h"
#include "PlainPng.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <map>
#include <png.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs in two roles from one binary. As the parent, it times each decoder on two generated files,
// lets a reporter collect the medians, and turns those into ratios once the benchmarks have run.
// It then starts itself again for each pairing of file and loading method, because a peak already
// reached in one process would hide the next. Such a child gets the file's path as an argument,
// loads that file once and prints two numbers, which the parent reads back from a text file. The
// generated files must outlast the last child, so the folder is removed at the end.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Files {
    fs::path folder;
    std::string jpeg;
    std::string png;
};

// A page of text-like art: light glyph blocks on black, as the magazine's ASCII pages are.
void WritePng(const std::string& path, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The fixed seed gives the same page on each run, so timings from separate runs compare like
    // with like.
    std::mt19937 random(11);
    // One random word per 8x13 cell. The +1 covers the partial cells at the right and bottom
    // edges: at width 681 the last column is 680 / 8 = 85, which needs 86 cells a row.
    std::vector<uint32_t> glyphs(size_t(width / 8 + 1) * size_t(height / 13 + 1));
    for (uint32_t& g : glyphs)
        g = random();
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t glyph = glyphs[size_t(y / 13) * size_t(width / 8 + 1) + size_t(x / 8)];
            // The shift picks one bit of the cell's word, at most 7 * 4 + 3 = 31, so it stays
            // within 32 bits. The row part repeats every four lines of the cell, and words
            // divisible by 3 leave their cell blank, roughly a third of them.
            bool lit = (glyph >> ((x % 8) * 4 + (y % 13) % 4)) & 1 && glyph % 3 != 0;
            uint8_t v = lit ? uint8_t(160 + glyph % 96) : 0;
            row[size_t(3 * x)] = v;
            row[size_t(3 * x + 1)] = v;
            row[size_t(3 * x + 2)] = uint8_t(v * 3 / 4);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// The static is filled on the first call and shared afterwards. The process id in the folder name
// keeps simultaneous runs apart.
const Files& TestFiles() {
    static Files files = [] {
        Files f;
        f.folder = fs::temp_directory_path() / ("qw-bench-pictures-" + std::to_string(getpid()));
        fs::create_directories(f.folder);
        f.jpeg = (f.folder / "photo.jpg").string();
        f.png = (f.folder / "page.png").string();
        qw::bench::WritePhotoJpeg(f.jpeg, 4000, 3000, 7);
        WritePng(f.png, 681, 6000);
        return f;
    }();
    return files;
}

// The plain decode: libjpeg's defaults, RGB rows into one buffer.
size_t PlainJpeg(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_decompress, which already reports
    // through it. The standard one ends the process on a fatal decode error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output size and component count are settled by jpeg_start_decompress, so the buffer
    // can't be sized earlier. With three components, 4000x3000 takes 12,000 bytes a row and
    // 36,000,000 in all.
    size_t rowBytes = size_t(info.output_width) * size_t(info.output_components);
    std::vector<uint8_t> pixels(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        // libjpeg advances output_scanline as it delivers rows, so it serves as both the write
        // position and the loop's end condition.
        JSAMPROW row = pixels.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return pixels.size();
}

// Gives a count of pixels, not bytes; MeasurePeakMemory multiplies it by 4. The loaded picture is
// a temporary, so its release falls within the timed work too.
size_t Ours(const std::string& path) {
    return qw::LoadPictureFile(path).raster.pixels.size();
}

// The bytes the page holds.
size_t OursAsPage(const std::string& path) {
    return qw::LoadPictureFile(path, qw::PictureUse::Page).page->StoredBytes();
}

void BM_JpegLoadPictureFile(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Ours(TestFiles().jpeg));
}
void BM_JpegPlainLibjpeg(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainJpeg(TestFiles().jpeg));
}
void BM_PngLoadPictureFile(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Ours(TestFiles().png));
}
void BM_PngLoadAsPage(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(OursAsPage(TestFiles().png));
}
void BM_PngPlainLibpng(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(qw::bench::PlainPng(TestFiles().png));
}
// Medians of several repetitions: the machines this runs on are shared.
BENCHMARK(BM_JpegLoadPictureFile)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_JpegPlainLibjpeg)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_PngLoadPictureFile)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_PngLoadAsPage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_PngPlainLibpng)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// Keeps each benchmark's median processor time per iteration for the summary (processor time:
// wall time on a shared machine measures the neighbours too).
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[run.run_name.function_name] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

// The kernel's high-water mark for resident memory, in kB, or -1 if the line isn't found. It
// doesn't drop when memory is freed.
long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// In a fresh process: the rise of the peak resident size over the load of one file.
int MeasurePeakMemory(const std::string& kind, const std::string& path) {
    // Read before the load so that the program's own start-up footprint is subtracted. The second
    // reading may come after the buffers are freed, since the mark keeps the highest value.
    long before = PeakKilobytes();
    // The length test comes first so that size() - 4 can't wrap round on a short path. The suffix
    // matters only for the plain kind, where it chooses between libjpeg and libpng.
    bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    size_t bytes = kind == "ours"   ? Ours(path) * 4
                   : kind == "page" ? OursAsPage(path)
                   : jpeg           ? PlainJpeg(path)
                                    : qw::bench::PlainPng(path);
    std::printf("%ld %zu\n", PeakKilobytes() - before, bytes);
    return 0;
}

void ReportPeakMemory(const std::string& kind, const std::string& path) {
    std::string output = (TestFiles().folder / ("peak-" + kind + ".txt")).string();
    std::string self = fs::read_symlink("/proc/self/exe").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the child's standard output, so its printf lands in this file with no pipe
    // to drain.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> argv = {self.data(), const_cast<char*>("--peak-memory"),
                               const_cast<char*>(kind.c_str()), const_cast<char*>(path.c_str()),
                               nullptr};
    pid_t child = 0;
    int status = 0;
    if (posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    long peakKb = -1;
    size_t pixelBytes = 0;
    if (FILE* f = std::fopen(output.c_str(), "r")) {
        if (std::fscanf(f, "%ld %zu", &peakKb, &pixelBytes) != 2)
            peakKb = -1;
        std::fclose(f);
    }
    // Kilobytes over 1024 and bytes over 1 << 20 both give MB: 48,000,000 bytes of flat photo
    // pixels show as 45.8. For a page the second figure is its stored bytes.
    std::printf("  %-5s %-6s peak rise %7.1f MB (its pixels %6.1f MB)\n",
                fs::path(path).extension().c_str(), kind.c_str(), peakKb / 1024.0,
                double(pixelBytes) / (1 << 20));
}

} // namespace

int main(int argc, char** argv) {
    // Handled before anything else, so a child neither runs benchmarks nor generates files of its
    // own, which would raise the peak it is there to measure.
    if (argc == 4 && std::strcmp(argv[1], "--peak-memory") == 0)
        return MeasurePeakMemory(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* plain) {
        // A benchmark left out by a filter has no median, and its line is skipped. Otherwise 120
        // ms against 100 ms prints as 1.20x.
        if (reporter.times.count(ours) && reporter.times.count(plain))
            std::printf("  %-24s %.1f ms against %.1f ms: %.2fx the plain decode\n", ours,
                        reporter.times[ours], reporter.times[plain],
                        reporter.times[ours] / reporter.times[plain]);
    };
    std::printf("\nMedian processor time against the plain library decode (target at most "
                "1.2x):\n");
    ratio("BM_JpegLoadPictureFile", "BM_JpegPlainLibjpeg");
    ratio("BM_PngLoadPictureFile", "BM_PngPlainLibpng");
    ratio("BM_PngLoadAsPage", "BM_PngPlainLibpng");
    std::printf("\nPeak memory while loading, each in a fresh process:\n");
    for (const char* kind : {"ours", "plain"})
        ReportPeakMemory(kind, TestFiles().jpeg);
    for (const char* kind : {"ours", "page", "plain"})
        ReportPeakMemory(kind, TestFiles().png);
    std::error_code ignored;
    fs::remove_all(TestFiles().folder, ignored);
    benchmark::Shutdown();
    return 0;
}

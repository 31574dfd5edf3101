// SPDX-License-Identifier: GPL-2.0-or-later
// The folder lists against the bare system calls beneath them: the playlist scan of a music
// section of 100 categories x 100 files, and one folder of 50,000 files. The plain walk reads
// the same entries with readdir and a stat each; the d_type walk reads them with readdir alone.
// Neither plain walk sorts or collates, so the last shows what ordering the names costs.
#include "system/FolderLists.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A temporary folder that lives as long as the program.
class TempTree {
public:
    TempTree() {
        std::string pattern = (fs::temp_directory_path() / "qw-bench-folders-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_root = pattern;
    }
    ~TempTree() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    const std::string& Root() const { return m_root; }

private:
    std::string m_root;
};

void MakeFiles(const std::string& folder, int count, const char* stem) {
    fs::create_directories(folder);
    char name[64];
    for (int i = 0; i < count; ++i) {
        // Mixed case and a shared prefix, as real track names have.
        std::snprintf(name, sizeof name, "/%s %05d - %s.mod", i % 2 ? "Track" : "track", i, stem);
        std::ofstream(folder + name) << "x";
    }
}

// MAG/MUSIC with 100 categories of 100 files each.
const std::string& MusicSection() {
    static TempTree tree;
    static const std::string section = [] {
        const std::string path = tree.Root() + "/MAG/MUSIC";
        char name[32];
        for (int c = 0; c < 100; ++c) {
            std::snprintf(name, sizeof name, "/%s %03d", c % 3 ? "Category" : "category", c);
            MakeFiles(path + name, 100, "Title");
        }
        return path;
    }();
    return section;
}

const std::string& LargeFolder() {
    static TempTree tree;
    static const std::string folder = [] {
        const std::string path = tree.Root() + "/large";
        MakeFiles(path, 50000, "Zoë");
        return path;
    }();
    return folder;
}

// The scan the playlist does: the section's categories, then each category's files.
void BM_ScanWithFolderLists(benchmark::State& state) {
    const std::string& section = MusicSection();
    for (auto _ : state) {
        qw::TDirectoryListBox sectionList;
        qw::TDirectoryListBox categoryList;
        qw::TFileListBox fileList;
        sectionList.SetDirectory(section + "/");
        const std::vector<std::string>& items = sectionList.Items();
        size_t files = 0;
        for (size_t i = sectionList.ItemIndex() + 1; i < items.size(); ++i) {
            categoryList.SetDirectory(sectionList.Directory() + "/" + items[i] + "/");
            fileList.ApplyFilePath(categoryList.Directory());
            for (const std::string& name : fileList.Items())
                files += name.size();
        }
        benchmark::DoNotOptimize(files);
    }
    state.SetItemsProcessed(state.iterations() * 100 * 100);
}

enum class TypeFrom { Stat, DirentType };

// The same entries read with readdir, typed by stat or by d_type, kept unsorted.
std::vector<std::string> PlainList(const std::string& folder, bool wantFolders, TypeFrom typeFrom) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (typeFrom == TypeFrom::Stat) {
            struct stat info;
            isFolder =
                stat((folder + "/" + entry->d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder == wantFolders)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

void BM_ScanWithReaddir(benchmark::State& state, TypeFrom typeFrom) {
    const std::string& section = MusicSection();
    for (auto _ : state) {
        size_t files = 0;
        for (const std::string& category : PlainList(section, true, typeFrom))
            for (const std::string& name : PlainList(section + "/" + category, false, typeFrom))
                files += name.size();
        benchmark::DoNotOptimize(files);
    }
    state.SetItemsProcessed(state.iterations() * 100 * 100);
}

void BM_LargeFolderWithFileList(benchmark::State& state) {
    const std::string& folder = LargeFolder();
    for (auto _ : state) {
        qw::TFileListBox list;
        list.ApplyFilePath(folder);
        benchmark::DoNotOptimize(list.Items().data());
    }
    state.SetItemsProcessed(state.iterations() * 50000);
}

void BM_LargeFolderWithReaddir(benchmark::State& state, TypeFrom typeFrom) {
    const std::string& folder = LargeFolder();
    for (auto _ : state) {
        std::vector<std::string> names = PlainList(folder, false, typeFrom);
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * 50000);
}

BENCHMARK(BM_ScanWithFolderLists)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanWithReaddir, Stat, TypeFrom::Stat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanWithReaddir, DirentType, TypeFrom::DirentType)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeFolderWithFileList)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LargeFolderWithReaddir, Stat, TypeFrom::Stat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LargeFolderWithReaddir, DirentType, TypeFrom::DirentType)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

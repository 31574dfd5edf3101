// SPDX-License-Identifier: GPL-2.0-or-later
// The folder lists over trees built from untrusted bytes: names with control characters,
// invalid UTF-8, 255 bytes or leading dots, nested folders, symlinks to their own folder, to the
// parent, to each other in a loop and to nothing. Every folder of the tree is listed, also by
// roundabout and relative paths, and the lists are checked against the folder as read here.
#include "system/Collation.h"
#include "system/FolderLists.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxEntries = 48;
constexpr size_t kMaxDepth = 10;
constexpr size_t kMaxPath = 3600; // the tree is removed by path, so it stays under PATH_MAX

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Done() const { return m_pos >= m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    // A name of 1 to 255 bytes; "/" and NUL cannot be in a name, so they become other bytes.
    // A length byte of 255 asks for a full 255-byte name by repeating what follows.
    std::string Name() {
        uint8_t length = Byte();
        std::string name;
        if (length == 255) {
            uint8_t fill = Byte();
            name.assign(255, char(fill == '/' || fill == 0 ? 'n' : fill));
            return name;
        }
        length = uint8_t(length % 24 + 1);
        for (uint8_t i = 0; i < length && !Done(); ++i) {
            char c = char(Byte());
            name.push_back(c == '/' ? '\x7f' : c == '\0' ? '\x01' : c);
        }
        return name.empty() ? std::string("e") : name;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Builds the tree in `root` and returns the folders made, as paths under it.
std::vector<std::string> BuildTree(Input& in, const std::string& root) {
    std::vector<std::string> stack{root};
    std::vector<std::string> folders{root};
    for (size_t entries = 0; entries < kMaxEntries && !in.Done(); ++entries) {
        const uint8_t op = in.Byte() % 8;
        if (op == 7) { // back up one level
            if (stack.size() > 1)
                stack.pop_back();
            continue;
        }
        const std::string path = stack.back() + "/" + in.Name();
        if (path.size() > kMaxPath)
            continue;
        switch (op) {
        case 0:
        case 1:
            close(open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            break;
        case 2: // a folder, entered
            if (mkdir(path.c_str(), 0755) == 0) {
                folders.push_back(path);
                if (stack.size() < kMaxDepth)
                    stack.push_back(path);
            }
            break;
        case 3:
            (void)symlink(".", path.c_str());
            break;
        case 4:
            (void)symlink("..", path.c_str());
            break;
        case 5: // to itself, which no stat can follow
            (void)symlink(path.c_str(), path.c_str());
            break;
        case 6: { // to an earlier folder, or to nothing beside it
            const uint8_t pick = in.Byte();
            std::string target = folders[pick / 2 % folders.size()];
            if (pick % 2)
                target += "/missing";
            (void)symlink(target.c_str(), path.c_str());
            break;
        }
        }
    }
    return folders;
}

// Visible entries of a folder read here, split as the lists should split them.
void ReadFolder(const std::string& folder, std::vector<std::string>& subFolders,
                std::vector<std::string>& files) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat info;
        bool isFolder = fstatat(dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        (isFolder ? subFolders : files).emplace_back(entry->d_name);
    }
    closedir(dir);
}

// Sorted by the collation with byte order among equals; every file on disk listed, and every
// folder on disk listed or standing in for by the one case variant of it that is.
void CheckListed(const std::vector<std::string>& listed, const std::vector<std::string>& onDisk,
                 bool folders) {
    for (size_t i = 0; i + 1 < listed.size(); ++i) {
        const int order = qw::CompareNames(listed[i], listed[i + 1]);
        Check(order < 0 || (order == 0 && listed[i] < listed[i + 1]));
    }
    for (const std::string& name : listed)
        Check(!name.empty() && name[0] != '.' && name.find('/') == std::string::npos);
    for (const std::string& name : onDisk) {
        bool found = std::any_of(listed.begin(), listed.end(), [&](const std::string& item) {
            return folders ? qw::FoldCase(item) == qw::FoldCase(name) && item <= name
                           : item == name;
        });
        Check(found);
    }
    for (const std::string& name : listed)
        Check(std::find(onDisk.begin(), onDisk.end(), name) != onDisk.end());
    if (!folders)
        Check(listed.size() == onDisk.size());
}

void CheckFolder(const std::string& path, const std::string& expected) {
    std::vector<std::string> subFolders, files;
    ReadFolder(expected, subFolders, files);

    qw::TDirectoryListBox folders;
    folders.SetDirectory(path);
    Check(folders.Directory() == expected);
    const std::vector<std::string>& items = folders.Items();
    Check(folders.ItemIndex() >= 0 && size_t(folders.ItemIndex()) < items.size());
    std::string chain;
    for (int i = 1; i <= folders.ItemIndex(); ++i)
        chain += "/" + items[size_t(i)];
    Check(items[0] == "/" && (chain.empty() ? "/" : chain) == expected);
    CheckListed({items.begin() + folders.ItemIndex() + 1, items.end()}, subFolders, true);

    qw::TFileListBox fileList;
    fileList.ApplyFilePath(path);
    Check(fileList.Directory() == expected);
    CheckListed(fileList.Items(), files, false);
}

struct Scratch {
    std::string root;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "qw-fuzz-folders-XXXXXX").string();
        char resolved[PATH_MAX];
        if (!mkdtemp(pattern.data()) || !realpath(pattern.c_str(), resolved))
            std::abort();
        root = resolved;
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    static const Scratch scratch;
    const std::string tree = scratch.root + "/t";
    if (mkdir(tree.c_str(), 0755) != 0)
        std::abort();

    Input in(data, size);
    for (const std::string& folder : BuildTree(in, tree)) {
        CheckFolder(folder, folder);
        CheckFolder(folder + "/", folder);
        // The same folder through a detour, ".", a doubled slash and a symlink never followed.
        CheckFolder(folder + "/./missing/..//", folder);
        CheckFolder(fs::path(folder).lexically_relative(fs::current_path()).string(), folder);
    }

    std::error_code ignored;
    fs::remove_all(tree, ignored);
    Check(!fs::exists(tree));
    return 0;
}

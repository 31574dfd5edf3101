// SPDX-License-Identifier: GPL-2.0-or-later
// Lists of names in the folder lists' order, built for Linux and for Windows so that the two
// systems' orders can be held equal (tests/windows/name_order_wine.py). Reads UTF-8 names, one
// a line, each list ended by a line "===="; writes each list sorted, in the same form.
#include "system/Collation.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main() {
    std::vector<std::string> names;
    std::string line;
    std::string out;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line != "====") {
            names.push_back(line);
            continue;
        }
        qw::SortNames(names);
        for (const std::string& name : names)
            out += name + "\n";
        out += "====\n";
        names.clear();
    }
    // Bytes as they are: no line ends made \r\n on Windows.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

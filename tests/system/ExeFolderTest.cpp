// SPDX-License-Identifier: GPL-2.0-or-later
#include "system/ExeFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Compares the folder reported from two current directories with the one resolved from the
// program's own invocation name.
TEST(ExeFolder, IsTheTestProgramsFolderWhateverTheCurrentDirectory) {
    char resolved[PATH_MAX];
    // Must run before chdir, since a relative invocation name is resolved from the current
    // directory.
    ASSERT_NE(realpath(program_invocation_name, resolved), nullptr) << program_invocation_name;
    std::string program = resolved;
    // Keeps the final slash: "/a/b/test" gives "/a/b/".
    const std::string expected = program.substr(0, program.rfind('/') + 1);

    EXPECT_EQ(qw::ExeFolder(), expected);

    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    const std::string fromRoot = qw::ExeFolder();
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(fromRoot, expected);
    EXPECT_EQ(fromRoot.back(), '/');
}

} // namespace

/*
 * Makes a unique folder with mkdtemp under GetTempFolder and keeps its path with a trailing slash.
 * The file helpers join names onto that path, and the destructor removes the folder and everything
 * in it.
 */
#include "support/TTempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/FileUtils.h"

TTempDir::TTempDir() {
    std::string pattern = GetTempFolder() + "skr-test-XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern then holds the created path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern + "/";
}

TTempDir::~TTempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

std::string TTempDir::CopyShippedDatabase(const std::string& name) const {
    const std::string target = File(name);
    // The source is the path the SKR_SHIPPED_DB macro names; overwriting lets a test copy it again
    // under the same name.
    std::filesystem::copy_file(SKR_SHIPPED_DB, target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
}

void TTempDir::WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out << content;
}

std::string TTempDir::ReadFile(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

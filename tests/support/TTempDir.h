#pragma once

#include <string>

// A fresh folder under the system temporary folder, removed with everything in it when the
// object goes.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    // The folder, ending with "/".
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }
    // Copies the freshly built shipped database into the folder and returns its path.
    std::string CopyShippedDatabase(const std::string& name = "data.dat") const;
    void WriteFile(const std::string& name, const std::string& content) const;
    std::string ReadFile(const std::string& name) const;

private:
    std::string path_;
};

// Finding a material's texture file under Data/Textures/ (or the folders a
// tool searches instead). Models come from other systems: their texture names
// may differ from the shipped files in letter case, carry a Windows or Unix
// directory part, or name another image format of the same picture.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "models/models.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTextureFolder = "Data/Textures/";
// Image formats DevIL reads, tried in this order for another extension.
constexpr const char* kImageExtensions[] = {".tga", ".png", ".jpg", ".jpeg", ".bmp"};

// The folders searched, in order, each ending in '/'.
std::vector<std::string>& textureFolderList() {
    static std::vector<std::string> value = {kTextureFolder};
    return value;
}

bool isFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The file names in the texture folder, sorted, so that a choice between
// names differing only in case is always the same.
std::vector<std::string> textureFolderFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        if (it->is_regular_file(statusError))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string findIgnoringCase(const std::vector<std::string>& files, const std::string& name) {
    for (const std::string& file : files) {
        if (sameIgnoringCase(file, name))
            return file;
    }
    return "";
}

// The texture in one folder, by every rule in turn.
std::string findTextureFileIn(const std::string& folder, const std::string& storedName) {
    const std::string asStored = folder + storedName;
    if (isFile(asStored))
        return asStored;
    const size_t slash = storedName.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? storedName : storedName.substr(slash + 1);
    if (name.empty())
        return "";
    if (isFile(folder + name))
        return folder + name;
    const std::vector<std::string> files = textureFolderFiles(folder);
    std::string found = findIgnoringCase(files, name);
    const std::string stem = name.substr(0, name.find_last_of('.'));
    for (size_t e = 0; found.empty() && e < std::size(kImageExtensions); ++e) {
        found = findIgnoringCase(files, stem + kImageExtensions[e]);
    }
    return found.empty() ? "" : folder + found;
}

}  // namespace

void setTextureFolders(const std::vector<std::string>& folders) {
    textureFolderList().clear();
    for (std::string folder : folders) {
        if (folder.empty())
            folder = "./";
        if (folder.back() != '/')
            folder += '/';
        if (std::find(textureFolderList().begin(), textureFolderList().end(), folder) ==
            textureFolderList().end())
            textureFolderList().push_back(folder);
    }
    if (textureFolderList().empty())
        textureFolderList().push_back(kTextureFolder);
}

const std::vector<std::string>& textureFolders() {
    return textureFolderList();
}

std::string textureFoldersText() {
    std::string text;
    for (const std::string& folder : textureFolderList())
        text += (text.empty() ? "" : ", ") + folder;
    return text;
}

std::string findTextureFile(const std::string& storedName) {
    if (storedName.empty())
        return "";
    for (const std::string& folder : textureFolderList()) {
        const std::string found = findTextureFileIn(folder, storedName);
        if (!found.empty())
            return found;
    }
    return "";
}

// A URL file cache in one folder: at most `maxFiles` files kept and `maxParallel` downloads at
// a time. Start-up makes two (head pictures and voice clips); the downloads themselves are
// served by the download-cache code.
#pragma once

#include <string>

namespace rarov {

class Downloader {
public:
    static constexpr const char* TAG = "Downloader";
    Downloader(std::string folder, int maxFiles, int maxParallel)
        : _folder(std::move(folder)), _maxFiles(maxFiles), _maxParallel(maxParallel) {}

    const std::string& getFolder() const { return _folder; }
    int getMaxFiles() const { return _maxFiles; }
    int getMaxParallel() const { return _maxParallel; }

private:
    std::string _folder;
    int _maxFiles;
    int _maxParallel;
};

}  // namespace rarov

#pragma once
// Folder and file operations that report failure through their result and never throw.
// Paths are narrow strings handed to the system as they are.

#include <cstdio>
#include <functional>
#include <string>

namespace sys {

// Calls visit with the name of every entry of folder except "." and "..", in the order the
// system lists them, until visit returns false. An entry that cannot be read ends the listing
// as if the folder held no more. False when the folder cannot be opened. Throws only what
// visit throws.
bool listFolder(const std::string& folder, const std::function<bool(const char* name)>& visit);

// True when path names a directory, following symbolic links; false also when its status
// cannot be read.
bool isDirectory(const std::string& path) noexcept;

// Removes a file (never a directory); true on success.
bool removeFile(const std::string& path) noexcept;

// Renames from to to, replacing a file of that name; true on success.
bool renameFile(const std::string& from, const std::string& to) noexcept;

// Replaces the file at path without ever leaving it half written: write fills a new
// temporary file, and only when it reports success and the data is flushed to the disk and
// closed is the temporary renamed over path (and the folder synced). On any failure the
// temporary is removed, path keeps its old contents and the result is false.
//
// Every call makes its own temporary, temporaryStem + "." + process id + "-" + a serial
// number, created exclusively: an existing entry of that name (a symbolic link included) is
// never opened or followed, the next name is tried instead. So writers in several threads or
// processes never share a temporary. temporaryStem must lie in path's folder.
bool replaceFile(const std::string& path, const std::string& temporaryStem,
                 const std::function<bool(std::FILE* file)>& write);

}  // namespace sys

#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

// Which file a path names: the device and the file's number on it. Two identities differ when
// another file was put at the path, also one of the same name and content.
struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `path`, through its symbolic links; none when nothing stands
// there or it cannot be looked at.
std::optional<FileIdentity> IdentityOf(const std::string& path);

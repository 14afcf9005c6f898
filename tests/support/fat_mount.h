#pragma once

#include <string>

// A FAT file system, as on a USB stick, made in an image file and mounted through FUSE for the
// lifetime of the object: it keeps no permissions, no links and no files without a name.
// Throws std::runtime_error when the image cannot be made or mounted.
class FatMount {
public:
    // The image and the mount point lie in `folder`, which must outlive the object.
    explicit FatMount(const std::string& folder);
    ~FatMount();
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;

    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + "/" + name; }

    // Whether this machine can mount a FUSE file system at all.
    static bool Available();

private:
    std::string FPath;
};

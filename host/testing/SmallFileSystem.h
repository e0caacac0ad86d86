// Test support: a small file system of its own (tmpfs) at a folder, for the faults of a full
// disk. Mounting needs root; mounted() tells whether it worked, so a test can skip without it.
//
//   SmallFileSystem fs(dir, "256k");
//   if (!fs.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
//   fs.Fill();   // nothing more fits
#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vela::testing {

class SmallFileSystem {
 public:
  SmallFileSystem(const std::filesystem::path& dir, const std::string& size) : dir_(dir) {
    std::filesystem::create_directories(dir_);
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool mounted() const { return mounted_; }
  // Fills what is left with the file "voll".
  void Fill() {
    std::ofstream f(dir_ / "voll", std::ios::binary | std::ios::app);
    const std::string block(4096, 'x');
    while (f.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
    // The last bytes that fit but no whole block.
    f.clear();
    for (char c = 'x'; f.put(c) && f.flush();) {
    }
  }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

}  // namespace vela::testing

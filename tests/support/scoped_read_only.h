// Makes a folder or a file read-only for the test process while the object lives, also
// when the tests run as root (as CI does): root writes through any permission bits by
// its capability to override them, so that capability is taken out of the thread's
// effective set for the same time and given back afterwards.
//
//   testsupport::ScopedReadOnly readOnly(dir.path());
//   ASSERT_TRUE(readOnly.Holds());
//   ... the code under test finds the folder read-only ...
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace testsupport {

class ScopedReadOnly {
public:
    explicit ScopedReadOnly(std::string path) : path_(std::move(path)) {
        struct stat st {};
        if (::stat(path_.c_str(), &st) == 0) {
            mode_ = st.st_mode & 07777;
            folder_ = S_ISDIR(st.st_mode);
        }
        ::chmod(path_.c_str(), folder_ ? 0555 : 0444);
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~ScopedReadOnly() {
        if (lowered_) ::syscall(SYS_capset, &header_, saved_);
        ::chmod(path_.c_str(), mode_);
    }
    ScopedReadOnly(const ScopedReadOnly&) = delete;
    ScopedReadOnly& operator=(const ScopedReadOnly&) = delete;

    // Whether writing is really refused now; a test asserts this first, so that it
    // cannot pass without the condition it is about.
    bool Holds() const {
        if (!folder_) {
            int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND);
            if (fd < 0) return true;
            ::close(fd);
            return false;
        }
        std::string probe = path_ + "/.write-probe";
        int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }

private:
    std::string path_;
    bool folder_ = false;
    mode_t mode_ = 0644;
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

}  // namespace testsupport

// Records the texts of the modal notices shown while it lives, instead of
// showing them.
#pragma once

#include <string>
#include <vector>

class NoticeLog {
  public:
    NoticeLog();
    ~NoticeLog();
    // The recorder keeps this object's address.
    NoticeLog(const NoticeLog&) = delete;
    NoticeLog& operator=(const NoticeLog&) = delete;

    std::vector<std::string> texts;
};

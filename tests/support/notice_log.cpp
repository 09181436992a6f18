/*
 * Installs a notice recorder on construction and clears whichever is set on destruction.
 */
#include "support/notice_log.h"

#include "platform/platform.h"

NoticeLog::NoticeLog() {
    setNoticeRecorder(
        [this](const std::string& text, const std::string&) { texts.push_back(text); });
}

NoticeLog::~NoticeLog() {
    setNoticeRecorder(nullptr);
}

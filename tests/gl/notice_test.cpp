#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace {

// Presses Return on the first window named exactly like the caption, once it
// appears; returns whether it found one. The box names itself in UTF-8 only,
// which xdotool's name search does not match here, so xwininfo finds it.
bool dismissWindowNamed(const std::string& caption) {
    const std::string command =
        "for i in $(seq 100); do w=$(xwininfo -root -tree 2>/dev/null | "
        "awk '$2 == \"\\\"" +
        caption +
        "\\\":\" {print $1; exit}'); "
        "if [ -n \"$w\" ]; then sleep 0.3; xdotool key --window $w Return 2>/dev/null; exit 0; fi; "
        "sleep 0.1; done; exit 1";
    return std::system(command.c_str()) == 0;
}

TEST(Notice, ShowsAModalBoxWithCaptionAndTextAndReturnsWhenDismissed) {
    bool found = false;
    std::thread dismisser([&found] { found = dismissWindowNamed("Warning"); });
    testing::internal::CaptureStderr();
    showNotice("This file is not version 3.", "Warning");
    const std::string echoed = testing::internal::GetCapturedStderr();
    dismisser.join();
    EXPECT_TRUE(found) << "no window captioned 'Warning' appeared";
    EXPECT_NE(echoed.find("Warning: This file is not version 3."), std::string::npos) << echoed;
}

TEST(Notice, ARecorderTakesTheNoticeInsteadOfABox) {
    std::string text, caption;
    setNoticeRecorder([&](const std::string& t, const std::string& c) {
        text = t;
        caption = c;
    });
    testing::internal::CaptureStderr();
    showNotice("Unable to open file", "Error");
    const std::string echoed = testing::internal::GetCapturedStderr();
    setNoticeRecorder(nullptr);
    EXPECT_EQ(text, "Unable to open file");
    EXPECT_EQ(caption, "Error");
    EXPECT_NE(echoed.find("Error: Unable to open file"), std::string::npos);
}

}  // namespace

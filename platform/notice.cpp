#include <SDL2/SDL.h>

#include <cstdio>

#include "platform/platform.h"

namespace {

NoticeRecorder& noticeRecorder() {
    static NoticeRecorder value;
    return value;
}

}  // namespace

void showNotice(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    if (noticeRecorder()) {
        noticeRecorder()(text, caption);
        return;
    }
    // Works without SDL_Init; returns -1 where no display is available, and
    // the line on stderr above is then all the user gets.
    const Uint32 kind = caption == "Warning" ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_ERROR;
    SDL_ShowSimpleMessageBox(kind, caption.c_str(), text.c_str(), nullptr);
}

void setNoticeRecorder(NoticeRecorder recorder) {
    noticeRecorder() = std::move(recorder);
}

// The X display the capture draws on: the user's when it can hold the frame,
// otherwise a private Xvfb screen of exactly the frame's size.
#pragma once

#include <sys/types.h>

#include <string>

// True when DISPLAY is set, can be opened and its screen holds width x height.
bool currentDisplayHolds(int width, int height);

class PrivateDisplay {
public:
    PrivateDisplay() = default;
    ~PrivateDisplay() { stop(); }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Starts Xvfb with one width x height screen and sets DISPLAY to it.
    // False with *error set when Xvfb is missing or does not come up.
    bool start(int width, int height, std::string* error);
    // Ends the server, if this object started one.
    void stop();
    bool running() const { return pid_ > 0; }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// Moves drawn frames from the back buffer to the video encoder through a ring of slots, either
// pixel buffer objects or plain memory. readFrame first gets its slot back through reuseSlot, then
// reads, then hands over the same frame (memory) or the one before (pixel buffers, through
// handOverUpTo). read_ and handedOver_ count frames since start, and either count modulo the
// ring's size gives a slot. The order of calls is start, readFrame for each frame, flush, stop,
// with the GL context current. The define must precede the GL headers, or glext.h declares no
// buffer functions.
#define GL_GLEXT_PROTOTYPES 1
#include "tools/capture/frame_readback.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include "app/show_driver.h"
#include "effects/gl_extensions.h"
#include "tools/capture/video_encoder.h"

// Shows red, then blue. A driver that copies on swap still has blue in the back buffer; one that
// flips two buffers has the red picture there, so the test fails.
bool backBufferKeepsSwappedFrame(int width, int height) {
    const float colours[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    for (const auto& colour : colours) {
        glClearColor(colour[0], colour[1], colour[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glutSwapBuffers();
    }
    // Black to begin with, so a read that writes nothing does not pass for blue.
    unsigned char corner[3] = {0, 0, 0};
    unsigned char centre[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, corner);
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, centre);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    auto isBlue = [](const unsigned char* p) { return p[0] == 0 && p[1] == 0 && p[2] == 255; };
    return isBlue(corner) && isBlue(centre);
}

bool driverHasPixelBuffers() {
    return driverHasExtension("GL_ARB_pixel_buffer_object");
}

FrameReadback::~FrameReadback() {
    stop();
}

// Stopping first frees an earlier ring, so start may be called again with another size. `slots`
// must be at least 1, as it becomes a divisor, and at least 2 with pixel buffers, where a frame is
// still waiting in its slot when the next is read.
void FrameReadback::start(int width, int height, int slots, bool pixelBuffers) {
    stop();
    width_ = width;
    height_ = height;
    pixelBuffers_ = pixelBuffers;
    read_ = handedOver_ = 0;
    // Four bytes a pixel for RGBA, three for RGB: 1920x1080 takes 8294400 or 6220800. The cast
    // comes first so that the product is computed in size_t.
    const size_t bytes = static_cast<size_t>(width) * height * (pixelBuffers ? 4 : 3);
    if (pixelBuffers) {
        buffers_.assign(static_cast<size_t>(slots), 0);
        mapped_.assign(static_cast<size_t>(slots), false);
        glGenBuffers(slots, buffers_.data());
        for (GLuint buffer : buffers_) {
            glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr,
                         GL_STREAM_READ);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    } else {
        memory_.assign(static_cast<size_t>(slots), std::vector<unsigned char>(bytes));
    }
    started_ = true;
}

// A slot is used again once the encoder no longer needs the frame it held.
bool FrameReadback::reuseSlot(VideoEncoder& encoder, int slot) {
    const long long slots = pixelBuffers_ ? static_cast<long long>(buffers_.size())
                                          : static_cast<long long>(memory_.size());
    // The slot last held frame read_ - slots, counted from 0, so one more than that must be
    // written. With 4 slots and read_ at 4, slot 0 held frame 0 and the count is 1; in the first
    // round it is 0 or less.
    const bool fine = encoder.waitWritten(read_ - slots + 1);
    // Done even when the wait failed, so that mapped_ stays true to the buffers. GL does not allow
    // reading into a buffer that is still mapped.
    if (pixelBuffers_ && mapped_[static_cast<size_t>(slot)]) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[static_cast<size_t>(slot)]);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        mapped_[static_cast<size_t>(slot)] = false;
    }
    return fine;
}

bool FrameReadback::readFrame(VideoEncoder& encoder) {
    const int slots =
        pixelBuffers_ ? static_cast<int>(buffers_.size()) : static_cast<int>(memory_.size());
    const int slot = static_cast<int>(read_ % slots);
    if (!reuseSlot(encoder, slot))
        return false;
    if (!pixelBuffers_) {
        readLastFrame(width_, height_, memory_[static_cast<size_t>(slot)].data());
        ++read_;
        ++handedOver_;
        return encoder.submitFrame(memory_[static_cast<size_t>(slot)].data());
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[static_cast<size_t>(slot)]);
    // With a pack buffer bound, the last argument is an offset into it, so nullptr means its first
    // byte.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    ++read_;
    // The frame before has had this frame's drawing to be read in.
    return handOverUpTo(encoder, read_ - 1);
}

bool FrameReadback::flush(VideoEncoder& encoder) {
    return handOverUpTo(encoder, read_);
}

// Maps the waiting frames in the order they were read, until `count` have been handed over. After
// the first read the count is 0 and nothing goes out; after the second, frame 0 does. In memory
// mode the loop does not run and the result is true.
bool FrameReadback::handOverUpTo(VideoEncoder& encoder, long long count) {
    bool fine = true;
    while (pixelBuffers_ && handedOver_ < count) {
        const size_t slot =
            static_cast<size_t>(handedOver_ % static_cast<long long>(buffers_.size()));
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[slot]);
        void* pixels = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        ++handedOver_;
        if (pixels == nullptr)
            return false;
        // Left mapped because the encoder reads this memory directly; reuseSlot or stop unmaps it.
        mapped_[slot] = true;
        fine = encoder.submitFrame(static_cast<const unsigned char*>(pixels)) && fine;
    }
    return fine;
}

// Does nothing unless started, so the destructor may follow an explicit stop. The encoder must be
// done with the frames, because the memory it was given goes away here.
void FrameReadback::stop() {
    if (!started_)
        return;
    started_ = false;
    if (!buffers_.empty()) {
        for (size_t slot = 0; slot < buffers_.size(); ++slot) {
            if (!mapped_[slot])
                continue;
            glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[slot]);
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glDeleteBuffers(static_cast<GLsizei>(buffers_.size()), buffers_.data());
    }
    buffers_.clear();
    mapped_.clear();
    memory_.clear();
}
